/*
 * Starts a file drag from a QML item. start queues the work, which builds the mime data through
 * mimeDataFor and adds a scaled thumbnail. It then runs the drag on the platform or hands it to
 * the hook set by setExec. The hook is one static function shared by all instances.
 */
#include "Velmora/Window/FileDrag.h"

#include <QDrag>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>
#include <QQuickItem>

namespace velmora {

namespace {

// Longest side, in pixels, of the thumbnail under the pointer.
constexpr int thumbnailSide = 52;

FileDrag::Exec& execHook() {
    static FileDrag::Exec hook;
    return hook;
}

}  // namespace

FileDrag::FileDrag(QObject* parent) : QObject(parent) {}

std::unique_ptr<QMimeData> FileDrag::mimeDataFor(const QUrl& file) {
    auto data = std::make_unique<QMimeData>();
    // Non-local URLs, missing files, folders and unreadable files all give data with no URLs.
    if (!file.isLocalFile()) return data;
    const QFileInfo info(file.toLocalFile());
    if (!info.isFile() || !info.isReadable()) return data;
    // The absolute path is offered whatever form the URL had.
    data->setUrls({QUrl::fromLocalFile(info.absoluteFilePath())});
    return data;
}

void FileDrag::start(QQuickItem* source, const QUrl& file, const QImage& thumbnail) {
    if (!source) return;
    // A drag runs its own event loop; starting it from inside the pointer
    // handler that noticed the drag would re-enter that handler.
    QPointer<QQuickItem> from(source);
    // Queued, the lambda runs once control is back in the event loop.
    QMetaObject::invokeMethod(
        this,
        [from, file, thumbnail] {
            // The source may have been deleted before the queued call runs.
            if (!from) return;
            // The platform deletes the drag once it has run.
            auto* drag = new QDrag(from);
            drag->setMimeData(mimeDataFor(file).release());
            if (!thumbnail.isNull()) {
                const QImage small =
                    thumbnail.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                drag->setPixmap(QPixmap::fromImage(small));
                // The pointer holds the thumbnail's centre.
                drag->setHotSpot(QPoint(small.width() / 2, small.height() / 2));
            }
            if (execHook()) {
                execHook()(*drag);
                // The hook does not run the drag, so it is deleted here.
                drag->deleteLater();
            } else {
                drag->exec(Qt::CopyAction);
            }
        },
        Qt::QueuedConnection);
}

void FileDrag::setExec(Exec exec) { execHook() = std::move(exec); }

}  // namespace velmora
