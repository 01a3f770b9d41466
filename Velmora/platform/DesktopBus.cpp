/*
 * Returns the named D-Bus connection, or the session bus for an empty name.
 */
#include "Velmora/platform/DesktopBus.h"

namespace velmora {

QDBusConnection desktopBus(const QString& connectionName) {
    return connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName);
}

}  // namespace velmora
