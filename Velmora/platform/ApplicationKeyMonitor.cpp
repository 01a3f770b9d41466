#include "Velmora/platform/KeyMonitor.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QWindow>

namespace velmora {
namespace {

bool isPanel(const QWindow& window) {
    switch (window.type()) {
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Drawer:
        case Qt::Popup:
        case Qt::Tool:
        case Qt::ToolTip: return true;
        default: return window.transientParent() != nullptr;
    }
}

// Text fields of widgets and of Qt Quick alike answer this query with true
// while they have focus and take input; that is how the input method finds
// them too.
bool takesText(QObject* focus) {
    if (!focus) return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

}  // namespace

ApplicationKeyMonitor::ApplicationKeyMonitor(QObject* parent) : QObject(parent ? parent : qGuiApp) {
    if (qGuiApp) qGuiApp->installEventFilter(this);
}

ApplicationKeyMonitor::~ApplicationKeyMonitor() {
    if (qGuiApp) qGuiApp->removeEventFilter(this);
}

void ApplicationKeyMonitor::setHandler(QObject* owner, Handler handler) {
    m_owner = owner;
    m_handler = owner ? std::move(handler) : Handler();
}

KeyPress::Key ApplicationKeyMonitor::keyOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Backspace: return KeyPress::Key::backspace;
        case Qt::Key_Delete: return KeyPress::Key::forwardDelete;
        default: return KeyPress::Key::other;
    }
}

KeyPress ApplicationKeyMonitor::describe(QWindow* window, const QKeyEvent& event) {
    KeyPress press;
    press.key = keyOf(event.key());
    press.window = window;
    if (window) {
        press.inMainWindow = window->objectName() == QLatin1String("main");
        press.inPanel = isPanel(*window);
        press.editingText = takesText(window->focusObject());
    }
    return press;
}

// A key press reaches the window first and is then passed on to its focused
// widget or item, each time through this filter; only the window's copy
// counts, so one press is judged once.
bool ApplicationKeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWindowType()) return false;
    const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
    if (keyOf(keyEvent.key()) == KeyPress::Key::other) return false;
    if (!m_owner) {
        m_handler = Handler();
        return false;
    }
    if (!m_handler) return false;
    // The handler may replace itself; keep this one alive while it runs.
    const Handler handler = m_handler;
    return handler(describe(static_cast<QWindow*>(watched), keyEvent));
}

}  // namespace velmora
