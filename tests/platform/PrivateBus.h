#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <vector>

// A message bus of this test alone, run by dbus-daemon with a minimal
// configuration (no service activation), so that no desktop service of the
// machine can answer.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    bool running() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    // A new connection to this bus under the given name.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// A service that records every method call to one object path and answers
// each with an empty reply.
class RecordingService : public QDBusVirtualObject {
public:
    // Registers serviceName and path on this connection.
    RecordingService(QDBusConnection connection, const QString& serviceName, const QString& path);
    ~RecordingService() override;

    const std::vector<QDBusMessage>& calls() const { return m_calls; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection m_connection;
    QString m_serviceName;
    QString m_path;
    std::vector<QDBusMessage> m_calls;
};

// Runs the event loop until done() holds or about five seconds have passed.
bool waitUntil(const std::function<bool()>& done);
// Runs the event loop for a moment, so that replies already on their way
// arrive.
void settle();
