/*
 * Turns stop signals into one Qt signal. The handler stores the first signal number and writes a
 * byte to a non-blocking pipe, and a QSocketNotifier on the read end calls drain on the event
 * loop. drain empties the pipe and emits stopRequested once. The write end sits in a file-scope
 * variable because the handler can reach no object.
 */
#include "Velmora/platform/StopSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t firstSignal = 0;
int wakeFd = -1;

// Only async-signal-safe work here.
void onSignal(int signal) {
    const int savedErrno = errno;
    // Only the first signal is kept: a second Ctrl-C still wakes the loop, but received() keeps
    // reporting the first.
    if (firstSignal == 0) firstSignal = signal;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd, &byte, 1);  // a full pipe has woken the loop already
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    int fds[2];
    // Without the pipe nothing is installed, so the signals keep their former handling.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_readFd = fds[0];
    wakeFd = fds[1];
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::drain);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the handler resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : stopSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal : stopSignals) {
        struct sigaction current {};
        // Only handlers still set to ours are reset, so a handler installed by other code
        // meanwhile is kept.
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == onSignal)
            ::sigaction(signal, &byDefault, nullptr);
    }
    if (wakeFd >= 0) ::close(wakeFd);
    wakeFd = -1;
    if (m_readFd >= 0) ::close(m_readFd);
}

int StopSignals::received() { return firstSignal; }

void StopSignals::drain() {
    char bytes[64];
    // The pipe is read until empty so that bytes from several signals do not trigger the notifier
    // again.
    while (::read(m_readFd, bytes, sizeof bytes) > 0) {}
    if (m_announced || firstSignal == 0) return;
    m_announced = true;
    emit stopRequested(firstSignal);
}

}  // namespace velmora
