/*
 * Keeps one process per desktop session by owning a fixed name on the D-Bus connection chosen by
 * busConnection. claim exports a Receiver object at a fixed path, then requests the name. A later
 * process calls handOver, which invokes Open on that path and waits for the reply. The Receiver
 * queues the callback, so files open on the owner's event loop after the caller has its answer.
 * The destructor unregisters both, and only if claim succeeded.
 */
#include "Velmora/platform/SingleInstance.h"

#include "Velmora/platform/DesktopBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace velmora {

namespace {

const QString objectPath = QStringLiteral("/org/velmora/Velmora");
const QString interfaceName = QStringLiteral("org.velmora.Velmora");
// How long handOver blocks waiting for the owner's reply before giving up and returning false.
constexpr int handOverTimeoutMs = 5000;

}  // namespace

const QString SingleInstance::serviceName = QStringLiteral("org.velmora.Velmora");

// The object on the bus: one method, Open(as paths).
class SingleInstance::Receiver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velmora.Velmora")

public:
    Receiver(OpenFiles open, QObject* parent) : QObject(parent), m_open(std::move(open)) {}

public slots:
    Q_SCRIPTABLE void Open(const QStringList& paths) {
        // Answer the caller first; opening may take a while.
        QMetaObject::invokeMethod(
            this, [this, paths] { m_open(paths); }, Qt::QueuedConnection);
    }

private:
    OpenFiles m_open;
};

SingleInstance::SingleInstance(QString busConnection, QObject* parent)
    : QObject(parent), m_busConnection(std::move(busConnection)) {}

SingleInstance::~SingleInstance() {
    if (!m_claimed) return;
    // A connection closed meanwhile has released the name with itself.
    QDBusConnection bus = desktopBus(m_busConnection);
    if (!bus.isConnected()) return;
    bus.unregisterObject(objectPath);
    bus.unregisterService(serviceName);
}

bool SingleInstance::claim(OpenFiles open) {
    QDBusConnection bus = desktopBus(m_busConnection);
    // A second claim on the same object returns false rather than registering again.
    if (m_claimed || !bus.isConnected() || !bus.interface()) return false;
    // Registered before the name is taken, so that no caller finds the name
    // without the object behind it.
    m_receiver = new Receiver(std::move(open), this);
    // Only slots marked Q_SCRIPTABLE are exported, which here is just Open.
    if (!bus.registerObject(objectPath, m_receiver, QDBusConnection::ExportScriptableSlots)) {
        delete m_receiver;
        m_receiver = nullptr;
        return false;
    }
    // DontQueueService makes the request fail at once when another process owns the name instead
    // of waiting in line. DontAllowReplacement keeps a later process from taking the name away.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // Any other answer, such as the name being owned already or the bus call failing, unregisters
    // the object again, so a process that lost exports nothing.
    m_claimed = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!m_claimed) {
        bus.unregisterObject(objectPath);
        delete m_receiver;
        m_receiver = nullptr;
    }
    return m_claimed;
}

bool SingleInstance::handOver(const QStringList& paths) const {
    QDBusConnection bus = desktopBus(m_busConnection);
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Open"));
    call << paths;
    // Never start a service for this: only a running Velmora may answer.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, handOverTimeoutMs);
    // An error reply, including a timeout or no owner of the name, counts as not handed over.
    return reply.type() == QDBusMessage::ReplyMessage;
}

QStringList SingleInstance::absolutePaths(const QStringList& arguments) {
    QStringList paths;
    for (const QString& argument : arguments) {
        if (argument.isEmpty()) continue;
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        paths << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    }
    return paths;
}

}  // namespace velmora

#include "SingleInstance.moc"
