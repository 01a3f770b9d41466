#pragma once

#include <QString>

namespace velmora {

// Tells the user that a job has ended while they were elsewhere.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Called when a job starts; a chance to ask for permission to notify.
    virtual void prepare() = 0;
    // Called when a job ends, with what the notification should say.
    virtual void finished(const QString& title, const QString& body) = 0;
};

// The freedesktop notification service on the session bus. Nothing happens
// while the application is active; otherwise the main window (objectName
// "main") asks for attention and a notification with a sound hint is posted.
// The call is asynchronous and every failure (no bus, no service) is ignored.
class DesktopNotifier : public Notifier {
public:
    // busConnection names a QDBusConnection made with connectToBus; empty
    // means the session bus.
    explicit DesktopNotifier(QString busConnection = {});
    void prepare() override;
    void finished(const QString& title, const QString& body) override;

protected:
    // QGuiApplication's state; tests stand in for a window system that can
    // change it.
    virtual bool applicationIsActive() const;

private:
    QString m_busConnection;
};

}  // namespace velmora
