#pragma once

#include <QObject>

class QSocketNotifier;

namespace velmora {

// SIGINT, SIGTERM and SIGHUP taken as requests to stop, for a program that
// ends its work in order instead of dying with children, work folders and
// half-written files left behind. The handler only records the signal and
// writes a byte to a pipe; the main thread's event loop reads the pipe and
// announces the request. A signal ignored at start (nohup) stays ignored.
// One instance per process; it restores default handling when it goes.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal received, 0 before any. Readable at any time, also
    // while the event loop does not run.
    static int received();

    // What a shell expects a program stopped by `signal` to exit with.
    static int exitStatus(int signal) { return 128 + signal; }

signals:
    // Once, for the first signal.
    void stopRequested(int signal);

private:
    void drain();

    int m_readFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    bool m_announced = false;
};

}  // namespace velmora
