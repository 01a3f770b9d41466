#include "Velmora/platform/Bell.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace velmora {

// Qt offers no bell of its own. On X11 the server rings it at the user's
// configured volume. Wayland has no bell in its core protocols (the
// compositor's own, where it has one, is not reachable through Qt), and the
// offscreen platform has no user to hear it, so there it stays silent rather
// than writing a BEL to a terminal that may not exist.
void SystemBell::beep() {
    if (!qGuiApp) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_bell(x11->connection(), 0);
    xcb_flush(x11->connection());
}

}  // namespace velmora
