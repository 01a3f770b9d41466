#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmora {

// One Velmora per desktop session: the first process owns a well-known name
// on the bus and receives the files that later starts hand over to it.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static const QString serviceName;

    using OpenFiles = std::function<void(const QStringList& paths)>;

    // busConnection names a QDBusConnection made with connectToBus; empty
    // means the session bus.
    explicit SingleInstance(QString busConnection = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the name and serves hand-overs with `open` on the event loop.
    // False when another process holds the name or there is no bus.
    bool claim(OpenFiles open);
    // Gives the files to the process that holds the name and waits for it
    // to take them; false when there is none or it did not answer.
    bool handOver(const QStringList& paths) const;

    // Command-line arguments as absolute local paths, so that the receiver,
    // started elsewhere, finds the same files; file: URLs become paths.
    static QStringList absolutePaths(const QStringList& arguments);

private:
    QString m_busConnection;
    bool m_claimed = false;
    class Receiver;
    Receiver* m_receiver = nullptr;
};

}  // namespace velmora
