#pragma once

#include <QDBusConnection>
#include <QString>

namespace velmora {

// The bus the desktop services are reached on: the named connection, or the
// session bus when the name is empty. May be disconnected (no session bus).
QDBusConnection desktopBus(const QString& connectionName);

}  // namespace velmora
