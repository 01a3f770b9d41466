/*
 * Tests ApplicationKeyMonitor. Once it is constructed, a backspace or delete press sent to a
 * window reaches its handler as a KeyPress that describes the key, the window and whether text is
 * being edited. TestWindow and FocusItem stand in for real windows and focused items. The window
 * reports a chosen focus object and counts the presses that get through to it, and the item
 * answers Qt's input-method query for whether it takes text. A parameterised suite checks how each
 * kind of window and focus is described. Fixture tests check swallowing, an owner's lifetime, a
 * handler that replaces itself, and destruction of the monitor.
 */
#include "Velmora/platform/KeyMonitor.h"

#include <QCoreApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace velmora {
namespace {

// Stands for a focused text field (or any item) that answers whether it
// takes text input.
class FocusItem : public QObject {
public:
    explicit FocusItem(bool takesText) : m_takesText(takesText) {}
    bool event(QEvent* event) override {
        if (event->type() == QEvent::InputMethodQuery) {
            // Answering the ImEnabled query is what tells a text field from a button here: true
            // gives editingText in the cases below, and false leaves it unset.
            static_cast<QInputMethodQueryEvent*>(event)->setValue(Qt::ImEnabled, m_takesText);
            return true;
        }
        return QObject::event(event);
    }

private:
    bool m_takesText;
};

// A window whose focus object can be chosen, counting the key presses that
// reach it.
class TestWindow : public QWindow {
public:
    QObject* focus = nullptr;
    int keysReceived = 0;
    // With no chosen focus, QWindow's own answer is used, which is how the Focus::window cases
    // leave no item focused.
    QObject* focusObject() const override { return focus ? focus : QWindow::focusObject(); }

protected:
    // Counts only presses that the monitor let through. A swallowed press never reaches this
    // override.
    void keyPressEvent(QKeyEvent*) override { ++keysReceived; }
};

// The expected values in the cases trace the rule. A window named "main" gives inMainWindow. A
// Dialog or Tool flag, or a transient parent, gives inPanel. toolNamedMain has both, so both come
// out true. An "about" window has neither, so both come out false.
enum class Kind { main, dialog, transientOfMain, toolNamedMain, other };
enum class Focus { window, textField, button };

struct ClassifyCase {
    const char* name;
    Kind kind;
    Focus focus;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    std::optional<KeyPress> expected;  // nullopt: the handler is not asked
};

// Argument order is key, then inMainWindow, inPanel and editingText. The cases below pass these as
// bare booleans.
KeyPress press(KeyPress::Key key, bool main, bool panel, bool text) {
    KeyPress p;
    p.key = key;
    p.inMainWindow = main;
    p.inPanel = panel;
    p.editingText = text;
    return p;
}

constexpr auto backspace = KeyPress::Key::backspace;
constexpr auto forwardDelete = KeyPress::Key::forwardDelete;

class KeyMonitorClassification : public testing::TestWithParam<ClassifyCase> {};

TEST_P(KeyMonitorClassification, DescribesThePress) {
    const ClassifyCase& c = GetParam();
    // The main window is declared before the window under test so that it outlives it, since a
    // transient window keeps a pointer to its parent.
    TestWindow main;
    main.setObjectName(QStringLiteral("main"));
    TestWindow window;
    switch (c.kind) {
        case Kind::main: window.setObjectName(QStringLiteral("main")); break;
        case Kind::dialog: window.setFlags(Qt::Dialog); break;
        case Kind::transientOfMain: window.setTransientParent(&main); break;
        case Kind::toolNamedMain:
            window.setObjectName(QStringLiteral("main"));
            window.setFlags(Qt::Tool);
            break;
        case Kind::other: window.setObjectName(QStringLiteral("about")); break;
    }
    FocusItem textField(true);
    FocusItem button(false);
    window.focus = c.focus == Focus::textField ? &textField : c.focus == Focus::button ? &button : nullptr;

    ApplicationKeyMonitor monitor;
    QObject owner;
    std::optional<KeyPress> seen;
    // The handler records the press and returns false, so every case, including keys that are not
    // asked about, must still end with exactly one press at the window.
    monitor.setHandler(&owner, [&](const KeyPress& p) {
        seen = p;
        return false;
    });
    QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers);
    QCoreApplication::sendEvent(&window, &event);

    ASSERT_EQ(seen.has_value(), c.expected.has_value());
    if (seen) {
        EXPECT_EQ(seen->key, c.expected->key);
        EXPECT_EQ(seen->inMainWindow, c.expected->inMainWindow);
        EXPECT_EQ(seen->inPanel, c.expected->inPanel);
        EXPECT_EQ(seen->editingText, c.expected->editingText);
        EXPECT_EQ(seen->window, &window);
    }
    EXPECT_EQ(window.keysReceived, 1);  // not handled: passed on
}

// The fourth lambda names each instance after its case. Google Test accepts only letters, digits
// and underscores in such names, so case names must contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    Windows, KeyMonitorClassification,
    testing::Values(
        ClassifyCase{
            "BackspaceInMain", Kind::main, Focus::window, Qt::Key_Backspace, {}, press(backspace, true, false, false)},
        ClassifyCase{
            "DeleteInMain", Kind::main, Focus::button, Qt::Key_Delete, {}, press(forwardDelete, true, false, false)},
        ClassifyCase{"BackspaceWithModifier", Kind::main, Focus::window, Qt::Key_Backspace, Qt::ShiftModifier,
                     press(backspace, true, false, false)},
        ClassifyCase{
            "TypingInMain", Kind::main, Focus::textField, Qt::Key_Backspace, {}, press(backspace, true, false, true)},
        ClassifyCase{
            "InDialog", Kind::dialog, Focus::window, Qt::Key_Backspace, {}, press(backspace, false, true, false)},
        ClassifyCase{"TypingInDialog",
                     Kind::dialog,
                     Focus::textField,
                     Qt::Key_Delete,
                     {},
                     press(forwardDelete, false, true, true)},
        ClassifyCase{"InTransientWindow",
                     Kind::transientOfMain,
                     Focus::window,
                     Qt::Key_Backspace,
                     {},
                     press(backspace, false, true, false)},
        ClassifyCase{"ToolWindowNamedMain",
                     Kind::toolNamedMain,
                     Focus::window,
                     Qt::Key_Backspace,
                     {},
                     press(backspace, true, true, false)},
        ClassifyCase{
            "InAboutWindow", Kind::other, Focus::window, Qt::Key_Backspace, {}, press(backspace, false, false, false)},
        ClassifyCase{"OtherKey", Kind::main, Focus::window, Qt::Key_A, {}, std::nullopt},
        ClassifyCase{"ReturnKey", Kind::main, Focus::window, Qt::Key_Return, {}, std::nullopt}),
    [](const testing::TestParamInfo<ClassifyCase>& info) { return std::string(info.param.name); });

class KeyMonitorTest : public testing::Test {
protected:
    // Returns the window's running total, not the count for this one press. Consecutive calls
    // therefore go 0, 1 or 1, 2 and so on.
    int send(QObject* receiver, int qtKey = Qt::Key_Backspace) {
        QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(receiver, &event);
        return window.keysReceived;
    }
    TestWindow window;
    ApplicationKeyMonitor monitor;
};

// The first press is handled (true), so 0 reach the window. The second is refused (false), so the
// total becomes 1. The handler ran both times.
TEST_F(KeyMonitorTest, HandledPressesAreSwallowed) {
    auto owner = std::make_unique<QObject>();
    bool handle = true;
    int calls = 0;
    monitor.setHandler(owner.get(), [&](const KeyPress&) {
        ++calls;
        return handle;
    });
    EXPECT_EQ(send(&window), 0);
    handle = false;
    EXPECT_EQ(send(&window), 1);
    EXPECT_EQ(calls, 2);
}

TEST_F(KeyMonitorTest, NoCallAfterTheOwnerIsGone) {
    auto owner = std::make_unique<QObject>();
    int calls = 0;
    monitor.setHandler(owner.get(), [&](const KeyPress&) {
        ++calls;
        return true;
    });
    owner.reset();
    // Once the owner is destroyed, the press reaches the window unhandled and the handler is never
    // called.
    EXPECT_EQ(send(&window), 1);
    EXPECT_EQ(calls, 0);

    // A null owner installs a handler that is never called either. The press goes through,
    // bringing the window's total to 2.
    monitor.setHandler(nullptr, [&](const KeyPress&) { return ++calls > 0; });
    EXPECT_EQ(send(&window), 2);
    EXPECT_EQ(calls, 0);
}

TEST_F(KeyMonitorTest, OnlyTheWindowsCopyOfAPressIsJudged) {
    // A window passes the press on to its focused item; that second delivery
    // must not delete a second time.
    QObject owner;
    int calls = 0;
    monitor.setHandler(&owner, [&](const KeyPress&) { return ++calls > 0; });
    FocusItem item(false);
    // The press is sent straight to a non-window object, standing for the second delivery a window
    // makes to its focus item. The handler must not be asked.
    send(&item);
    EXPECT_EQ(calls, 0);
}

TEST_F(KeyMonitorTest, TheHandlerMayReplaceItselfWhileRunning) {
    QObject owner;
    int first = 0;
    int second = 0;
    monitor.setHandler(&owner, [&](const KeyPress&) {
        ++first;
        // The replacement is installed while the first handler is still running. The second press
        // must go to the replacement alone, giving one call to each.
        monitor.setHandler(&owner, [&](const KeyPress&) { return ++second > 0; });
        return true;
    });
    send(&window);
    send(&window);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(KeyMonitorTest, RemovedWithItself) {
    QObject owner;
    int calls = 0;
    {
        ApplicationKeyMonitor shortLived;
        // The handler dies with the monitor that holds it, even though its owner is still alive.
        shortLived.setHandler(&owner, [&](const KeyPress&) { return ++calls > 0; });
    }
    send(&window);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace velmora
