#include "Velmora/platform/Notifier.h"

#include "Velmora/platform/DesktopBus.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>
#include <QWindow>

namespace velmora {

DesktopNotifier::DesktopNotifier(QString busConnection) : m_busConnection(std::move(busConnection)) {}

// Desktop notification services show without asking.
void DesktopNotifier::prepare() {}

bool DesktopNotifier::applicationIsActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void DesktopNotifier::finished(const QString& title, const QString& body) {
    if (!qGuiApp || applicationIsActive()) return;

    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == QLatin1String("main")) {
            window->alert(0);
            break;
        }
    }

    QDBusConnection bus = desktopBus(m_busConnection);
    if (!bus.isConnected()) return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
    notify << QStringLiteral("Velmora") << uint(0) << QStringLiteral("velmora") << title << body << QStringList()
           << hints << int(-1);
    // No reply is wanted: the notification's id is of no use and its errors
    // are ignored, so nothing ever waits on the bus.
    bus.send(notify);
}

}  // namespace velmora
