#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QWindow;

namespace velmora {

// Undo and redo of closures, one manager per window.
//
// An action registered outside undo and redo goes on the undo stack and
// clears the redo stack. What an undo registers while it runs becomes one
// redo action, named like the undone action unless setActionName is called
// meanwhile; what a redo registers becomes one undo action again and leaves
// the rest of the redo stack alone. An action that re-registers itself is
// therefore never lost between undo and redo.
class UndoManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY changed)
    Q_PROPERTY(QString undoActionName READ undoActionName NOTIFY changed)
    Q_PROPERTY(QString redoActionName READ redoActionName NOTIFY changed)

public:
    using Action = std::function<void()>;

    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    // The manager of this window, made on first use and owned by the window.
    static UndoManager* forWindow(QWindow* window);

    void registerUndo(Action action);
    // Names the action last registered (during an undo or redo: the one
    // being collected). Without one, does nothing.
    void setActionName(const QString& name);

    bool canUndo() const;
    bool canRedo() const;
    QString undoActionName() const;
    QString redoActionName() const;
    bool isUndoing() const { return m_running == Running::undo; }
    bool isRedoing() const { return m_running == Running::redo; }

    // Both do nothing when there is nothing to do or an undo or redo is
    // already running. An exception from an action leaves the manager
    // consistent (the action is spent) and propagates.
    void undo();
    void redo();
    void removeAllActions();

signals:
    // Any of canUndo, canRedo and the two names may have changed.
    void changed();

private:
    struct Group {
        std::vector<Action> actions;  // run last first
        QString name;
    };
    enum class Running { none, undo, redo };

    void replay(std::vector<Group>& from, std::vector<Group>& to, Running running);

    std::vector<Group> m_undoStack;  // top at the back
    std::vector<Group> m_redoStack;
    Group m_collecting;  // what the running undo or redo registers
    Running m_running = Running::none;
};

}  // namespace velmora
