#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace velmora {

// One child process started without a shell, with its standard error (and
// optionally its standard output) on pipes and standard input inherited.
// The object owns the process: destroying it before the process was waited
// for kills and reaps it, so no zombie outlives a failed or abandoned run.
//
// The child dies with this process: it is killed when the thread that
// started it ends, which is why the object must live on the thread that
// created it (pumpUntilExit blocks there). It runs in a process group of its
// own, so a terminal's Ctrl-C reaches only us and we end it in order; ending
// it ends whatever it started in its group too.
class ChildProcess {
public:
    struct Launch {
        QString program;        // absolute path, run as is
        QStringList arguments;  // argv[1..], passed unchanged
        QString workingDirectory;
        bool captureOutput = false;  // standard output on a pipe, else the null device
    };
    using Chunk = std::function<void(const char* data, std::size_t size)>;

    // How long a process asked to end may take before it is killed.
    static constexpr int terminateGraceMs = 3000;

    // Starts the process. Throws PlatformError with the system's reason when
    // it cannot be started.
    explicit ChildProcess(const Launch& launch);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Asks the process to end (SIGTERM), and kills it when it has not ended
    // terminateGraceMs later. Safe from any thread, also after the process
    // has ended, when it does nothing.
    void terminate();

    // Feeds everything the process writes to the handlers, in order per
    // stream, until it has ended and its pipes are drained; then reaps it and
    // returns the wait status. An exception from a handler leaves the process
    // to the destructor.
    int pumpUntilExit(const Chunk& onOutput, const Chunk& onError);

    pid_t pid() const { return m_pid; }

private:
    void signalGroup(int signal);
    int reap();

    pid_t m_pid = -1;
    int m_pidFd = -1;
    int m_outputFd = -1;
    int m_errorFd = -1;
    std::mutex m_lock;  // signalling the group against reaping its leader
    bool m_reaped = false;
    std::atomic<long long> m_terminateAt{0};  // steady-clock ms of the request, 0 for none
    bool m_killed = false;                    // pump thread only
};

}  // namespace velmora
