/*
 * Wraps a QML window's undo manager for the Edit menu. setWindow looks up the manager and forwards
 * its changed signal, and the properties and the undo and redo calls go to that manager. With no
 * window or no manager, both commands are unavailable and the titles are the bare verbs.
 */
#include "Velmora/Window/EditCommands.h"

#include "Velmora/Window/Texts.h"
#include "Velmora/platform/UndoManager.h"

namespace velmora {

EditCommands::EditCommands(QObject* parent) : QObject(parent) {}

void EditCommands::setWindow(QQuickWindow* window) {
    if (m_window == window) return;
    // The old manager's changes must no longer reach this object.
    if (m_manager) disconnect(m_manager, nullptr, this, nullptr);
    m_window = window;
    m_manager = window ? UndoManager::forWindow(window) : nullptr;
    if (m_manager) connect(m_manager, &UndoManager::changed, this, &EditCommands::changed);
    emit windowChanged();
    // Availability and titles depend on the manager, which may have changed.
    emit changed();
}

bool EditCommands::canUndo() const { return m_manager && m_manager->canUndo(); }
bool EditCommands::canRedo() const { return m_manager && m_manager->canRedo(); }

QString EditCommands::title(const QString& verb, const QString& actionName) {
    // Example: verb "Undo" and name "Delete" give "Undo Delete"; an empty name gives "Undo".
    return actionName.isEmpty() ? verb : verb + QLatin1Char(' ') + actionName;
}

QString EditCommands::undoTitle() const {
    return title(WindowTexts::undo, m_manager ? m_manager->undoActionName() : QString());
}

QString EditCommands::redoTitle() const {
    return title(WindowTexts::redo, m_manager ? m_manager->redoActionName() : QString());
}

void EditCommands::undo() {
    if (m_manager) m_manager->undo();
}

void EditCommands::redo() {
    if (m_manager) m_manager->redo();
}

}  // namespace velmora
