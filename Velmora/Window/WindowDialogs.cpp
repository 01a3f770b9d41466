/*
 * Passes the model's file and alert requests to QML as signals and keeps the pending chooseFile
 * callback until QML answers; each callback runs at most once.
 */
#include "Velmora/Window/WindowDialogs.h"

#include <utility>

namespace velmora {

WindowDialogs::WindowDialogs(QObject* parent) : QObject(parent) {}

QStringList WindowDialogs::nameFilters(FileKind kind) {
    switch (kind) {
        case FileKind::image:
            return {QStringLiteral("이미지 (*.png *.jpg *.jpeg *.webp *.heic *.heif *.tif *.tiff *.bmp *.gif "
                                   "*.PNG *.JPG *.JPEG *.WEBP *.HEIC *.HEIF *.TIF *.TIFF *.BMP *.GIF)")};
        case FileKind::iccProfile: return {QStringLiteral("ICC 프로필 (*.icc *.icm *.ICC *.ICM)")};
    }
    return {};
}

void WindowDialogs::chooseFile(FileKind kind, const QString& message, std::function<void(const QString&)> chosen) {
    m_chosen = std::move(chosen);
    emit fileRequested(message, nameFilters(kind));
}

void WindowDialogs::showAlert(const QString& message, const QString& informative) {
    emit alertRequested(message, informative);
}

void WindowDialogs::fileChosen(const QUrl& url) {
    // Cleared before the call, so a callback that starts another chooseFile keeps its new
    // callback; a non-local URL drops the callback without calling it.
    auto chosen = std::exchange(m_chosen, nullptr);
    if (chosen && url.isLocalFile()) chosen(url.toLocalFile());
}

void WindowDialogs::fileDismissed() { m_chosen = nullptr; }

}  // namespace velmora
