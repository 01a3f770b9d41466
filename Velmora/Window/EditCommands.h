#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class UndoManager;

// Undo and Redo of the Edit menu on a window's undo manager, named after
// the action they would undo or redo ("실행 취소 문구 2개 삭제").
class EditCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* targetWindow READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY changed)
    Q_PROPERTY(QString undoTitle READ undoTitle NOTIFY changed)
    Q_PROPERTY(QString redoTitle READ redoTitle NOTIFY changed)

public:
    explicit EditCommands(QObject* parent = nullptr);

    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* window);
    bool canUndo() const;
    bool canRedo() const;
    QString undoTitle() const;
    QString redoTitle() const;

    // The verb, followed by the action's name when it has one.
    static QString title(const QString& verb, const QString& actionName);

    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();

signals:
    void windowChanged();
    void changed();

private:
    QPointer<QQuickWindow> m_window;
    QPointer<UndoManager> m_manager;
};

}  // namespace velmora
