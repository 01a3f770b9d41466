#include "Velmora/platform/FileRevealer.h"

#include "Velmora/platform/DesktopBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

namespace velmora {

DesktopFileRevealer::DesktopFileRevealer(QString busConnection) : m_busConnection(std::move(busConnection)) {}

void DesktopFileRevealer::revealInFileManager(const QString& path) {
    const QFileInfo file(path);
    const QUrl folder = QUrl::fromLocalFile(file.absolutePath());

    QDBusConnection bus = desktopBus(m_busConnection);
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage showItems = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    showItems << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
    // The reply is only needed to learn that there is no file manager; it
    // arrives on the event loop, and the folder is opened then.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(showItems));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* call) {
        if (call->isError()) QDesktopServices::openUrl(folder);
        call->deleteLater();
    });
}

}  // namespace velmora
