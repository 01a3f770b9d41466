/*
 * Runs a throwaway dbus-daemon for tests and lets them put fake services on it. PrivateBus writes
 * a session-type bus configuration into its own directory, starts the daemon with it and reads the
 * listening address the daemon prints as its first line. connect then opens named connections to
 * that address. RecordingService claims a service name and object path on one connection, keeps
 * each method call it receives, and answers it with an empty reply. waitUntil and settle spin the
 * event loop so that asynchronous D-Bus traffic reaches the test.
 */
#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

PrivateBus::PrivateBus() {
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    // On failure the constructor returns with no daemon started and an empty address.
    if (!file.open(QIODevice::WriteOnly)) return;
    // The policy lets any connection own any name and send to any destination, so fake services
    // can claim the freedesktop names tests use.
    file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                              "</busconfig>")
                   .arg(m_dir.path())
                   .toUtf8());
    file.close();
    // --nofork keeps the daemon a child that QProcess can terminate. --print-address=1 sends the
    // bus address to standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000)) return;
    const QDeadlineTimer deadline(5000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired()) m_daemon.waitForReadyRead(100);
    // Trimming drops the trailing newline. If no line came, the address stays empty.
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    // connectToBus returns the existing connection when one with this name is already open, so
    // repeated calls with one name share a connection.
    return QDBusConnection::connectToBus(m_address, name);
}

RecordingService::RecordingService(QDBusConnection connection, const QString& serviceName, const QString& path)
    : m_connection(std::move(connection)), m_serviceName(serviceName), m_path(path) {
    m_connection.registerService(serviceName);
    m_connection.registerVirtualObject(path, this);
}

RecordingService::~RecordingService() {
    m_connection.unregisterObject(m_path);
    m_connection.unregisterService(m_serviceName);
}

QString RecordingService::introspect(const QString&) const { return {}; }

bool RecordingService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    m_calls.push_back(message);
    // The empty reply lets the caller's pending call complete successfully rather than time out or
    // fail.
    connection.send(message.createReply());
    return true;
}

// Polls for up to five seconds, processing events for at most 20 ms and then sleeping 5 ms each
// round. It returns false on timeout, which callers wrap in ASSERT_TRUE.
bool waitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Always runs the full 300 ms, delivering late replies and errors before a test ends.
void settle() {
    const QDeadlineTimer deadline(300);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}
