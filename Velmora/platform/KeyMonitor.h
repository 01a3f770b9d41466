#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWindow;

namespace velmora {

// A key press as the application model judges it, free of the toolkit's
// event types so that it can be built by hand in tests.
struct KeyPress {
    enum class Key { backspace, forwardDelete, other };
    Key key = Key::other;
    bool inMainWindow = false;  // the window is the main window (objectName "main")
    bool inPanel = false;       // the window is a dialog, popup, tool window or transient
    bool editingText = false;   // the focused item or widget takes text input
    QWindow* window = nullptr;  // the window the key was pressed in, if any
};

// Hands presses of the delete keys to one handler, which may consume them.
class KeyMonitor {
public:
    // Returns true when it handled the press; the event then goes no further.
    using Handler = std::function<bool(const KeyPress&)>;
    virtual ~KeyMonitor() = default;
    // The handler is called only while owner lives (the monitor may outlive
    // it); a second call replaces the first.
    virtual void setHandler(QObject* owner, Handler handler) = 0;
};

// An event filter on the application object that sees every key press sent
// to a window.
class ApplicationKeyMonitor : public QObject, public KeyMonitor {
    Q_OBJECT

public:
    // Installs itself on the running QGuiApplication, which also owns it
    // unless parent says otherwise.
    explicit ApplicationKeyMonitor(QObject* parent = nullptr);
    ~ApplicationKeyMonitor() override;

    void setHandler(QObject* owner, Handler handler) override;

    static KeyPress::Key keyOf(int qtKey);
    // What the monitor knows about a key press sent to this window.
    static KeyPress describe(QWindow* window, const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> m_owner;
    Handler m_handler;
};

}  // namespace velmora
