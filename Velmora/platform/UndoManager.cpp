/*
 * Keeps undo and redo stacks of closure groups for each window. registerUndo adds an action
 * straight to the undo stack, or, while replay runs a group, to the group being collected. replay
 * runs a popped group and pushes what it collected onto the opposite stack. m_running blocks
 * nested undo or redo and decides where registrations go, and changed fires after every visible
 * change.
 */
#include "Velmora/platform/UndoManager.h"

#include <QWindow>

#include <utility>

namespace velmora {

UndoManager::UndoManager(QObject* parent) : QObject(parent) {}

UndoManager::~UndoManager() = default;

UndoManager* UndoManager::forWindow(QWindow* window) {
    if (!window) return nullptr;
    // Only direct children count, so a manager belonging to a child object is not taken for the
    // window's own.
    if (auto* existing = window->findChild<UndoManager*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new UndoManager(window);
}

void UndoManager::registerUndo(Action action) {
    if (!action) return;
    if (m_running != Running::none) {
        m_collecting.actions.push_back(std::move(action));
        return;
    }
    // Outside undo and redo, each registration is its own group, unnamed until setActionName names
    // it, and any new action drops the redo history.
    m_undoStack.push_back(Group{{std::move(action)}, QString()});
    m_redoStack.clear();
    emit changed();
}

void UndoManager::setActionName(const QString& name) {
    if (m_running != Running::none) {
        m_collecting.name = name;
        return;
    }
    if (m_undoStack.empty()) return;
    m_undoStack.back().name = name;
    emit changed();
}

bool UndoManager::canUndo() const { return !m_undoStack.empty(); }
bool UndoManager::canRedo() const { return !m_redoStack.empty(); }
QString UndoManager::undoActionName() const { return m_undoStack.empty() ? QString() : m_undoStack.back().name; }
QString UndoManager::redoActionName() const { return m_redoStack.empty() ? QString() : m_redoStack.back().name; }

void UndoManager::undo() { replay(m_undoStack, m_redoStack, Running::undo); }
void UndoManager::redo() { replay(m_redoStack, m_undoStack, Running::redo); }

// Runs the top group of `from`; what its actions register meanwhile becomes
// the top group of `to`. Only an undo's registrations land on the redo stack,
// and a redo's on the undo stack, so neither clears the other.
void UndoManager::replay(std::vector<Group>& from, std::vector<Group>& to, Running running) {
    // A call made from inside an action is ignored, so an action that triggers undo cannot
    // re-enter and pop a second group.
    if (m_running != Running::none || from.empty()) return;
    Group group = std::move(from.back());
    from.pop_back();
    // The collected group starts with the replayed group's name, so undoing "Move" yields a redo
    // called "Move" unless an action renames it.
    m_collecting = Group{{}, group.name};
    m_running = running;

    auto finish = [&] {
        m_running = Running::none;
        // An undo whose actions register nothing leaves no redo entry; the group is simply spent.
        if (!m_collecting.actions.empty()) to.push_back(std::move(m_collecting));
        m_collecting = Group();
        emit changed();
    };
    try {
        for (auto action = group.actions.rbegin(); action != group.actions.rend(); ++action) (*action)();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void UndoManager::removeAllActions() {
    m_undoStack.clear();
    m_redoStack.clear();
    m_collecting.actions.clear();
    // During a replay the signal is left to replay's finish, which emits it anyway.
    if (m_running == Running::none) emit changed();
}

}  // namespace velmora
