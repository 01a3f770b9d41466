#include "Velmora/platform/ChildProcess.h"

#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/SystemErrorText.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

extern char** environ;

namespace velmora {

namespace {

// Called through syscall(): the C library's own wrappers are not usable from
// C++ with every glibc version we build on.
int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

void pidfdSignal(int pidFd, int signal) {
    if (pidFd >= 0) ::syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0);
}

[[noreturn]] void failLaunch(const QString& program, int error) { throw systemError(program, error); }

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

long long steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        closeFd(read);
        closeFd(write);
    }
};

// Close-on-exec so that a child started at the same time by another thread
// does not inherit our ends and keep them open.
void openPipe(Pipe& pipe, const QString& program) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) failLaunch(program, errno);
    pipe.read = fds[0];
    pipe.write = fds[1];
}

// Everything the child needs between fork and exec, made beforehand: there,
// sharing our memory, it may only make async-signal-safe calls.
struct ExecPlan {
    const char* program;
    char* const* argv;
    char* const* envp;
    const char* directory;
    int outputFd;  // -1: the null device
    int errorFd;
    int reportFd;  // receives errno when the child cannot become the program
    pid_t parent;
};

[[noreturn]] void report(const ExecPlan& plan, int error) {
    [[maybe_unused]] const ssize_t n = ::write(plan.reportFd, &error, sizeof error);
    ::_exit(127);
}

[[noreturn]] void becomeProgram(const ExecPlan& plan) {
    // Killed when the thread that started us ends, whatever the way; a
    // parent that died before this line sent nothing, and left us to another.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) report(plan, errno);
    if (::getppid() != plan.parent) ::_exit(127);
    ::setpgid(0, 0);

    // Above the standard descriptors first, so that neither dup2 below can
    // overwrite the other's source.
    const int output =
        plan.outputFd >= 0 ? ::fcntl(plan.outputFd, F_DUPFD_CLOEXEC, 3) : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int error = ::fcntl(plan.errorFd, F_DUPFD_CLOEXEC, 3);
    if (output < 0 || error < 0) report(plan, errno);
    if (::dup2(output, STDOUT_FILENO) < 0 || ::dup2(error, STDERR_FILENO) < 0) report(plan, errno);
    if (::chdir(plan.directory) != 0) report(plan, errno);

    // Our handlers must not run in the child; it starts with default
    // handling and nothing blocked, whatever we ignore (SIGPIPE) or block.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int s = 1; s < NSIG; ++s) ::sigaction(s, &byDefault, nullptr);  // the few that refuse keep theirs
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    ::execve(plan.program, plan.argv, plan.envp);
    report(plan, errno);
}

// vfork: the child borrows our memory until it execs, so a print-sized
// process forks as fast as a small one. Signals stay blocked on this thread
// until the child has let go, so no handler of ours runs in it meanwhile.
pid_t startChild(const ExecPlan& plan, int& forkError) {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    const pid_t pid = ::vfork();
    if (pid == 0) becomeProgram(plan);
    forkError = pid < 0 ? errno : 0;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return pid;
}

enum class ReadResult { data, drained, ended };

// One read of what is available now; the descriptor is non-blocking.
ReadResult readOnce(int fd, const ChildProcess::Chunk& handler) {
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            if (handler) handler(buffer.data(), static_cast<std::size_t>(n));
            return ReadResult::data;
        }
        if (n == 0) return ReadResult::ended;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadResult::drained;
        return ReadResult::ended;  // a broken pipe has nothing more to give
    }
}

// How often the pump looks whether a request to end is overdue.
constexpr int watchMs = 250;

}  // namespace

ChildProcess::ChildProcess(const Launch& launch) {
    Pipe output;
    Pipe error;
    Pipe report;
    if (launch.captureOutput) openPipe(output, launch.program);
    openPipe(error, launch.program);
    openPipe(report, launch.program);

    const QByteArray program = QFile::encodeName(launch.program);
    const QByteArray directory = QFile::encodeName(launch.workingDirectory);
    std::vector<QByteArray> storage;
    storage.reserve(static_cast<std::size_t>(launch.arguments.size()) + 1);
    storage.push_back(program);
    for (const QString& argument : launch.arguments) storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& item : storage) argv.push_back(item.data());
    argv.push_back(nullptr);

    const ExecPlan plan{program.constData(), argv.data(), environ,      directory.constData(),
                        output.write,        error.write, report.write, ::getpid()};
    int forkError = 0;
    const pid_t pid = startChild(plan, forkError);
    if (pid < 0) failLaunch(launch.program, forkError);
    m_pid = pid;

    // The child has exec'd or exited by now; only its failure wrote here.
    closeFd(report.write);
    int childError = 0;
    ssize_t got = 0;
    do {
        got = ::read(report.read, &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    if (got == sizeof childError) {
        reap();
        failLaunch(launch.program, childError);
    }

    // The pid stays ours until we reap it, so the pidfd refers to this child
    // even if it has already exited.
    m_pidFd = pidfdOpen(m_pid);
    if (m_pidFd < 0) {
        const int openError = errno;
        signalGroup(SIGKILL);
        reap();
        failLaunch(launch.program, openError);
    }
    for (int fd : {output.read, error.read})
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_outputFd = std::exchange(output.read, -1);
    m_errorFd = std::exchange(error.read, -1);
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0 && !m_reaped) {
        signalGroup(SIGKILL);
        reap();
    }
    closeFd(m_outputFd);
    closeFd(m_errorFd);
    closeFd(m_pidFd);
}

void ChildProcess::signalGroup(int signal) {
    const std::lock_guard guard(m_lock);
    if (m_pid <= 0 || m_reaped) return;
    // While the leader is unreaped its id names no other process or group.
    ::kill(-m_pid, signal);
    pidfdSignal(m_pidFd, signal);
}

int ChildProcess::reap() {
    const std::lock_guard guard(m_lock);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR) {
            status = -1;
            break;
        }
    }
    m_reaped = true;
    return status;
}

void ChildProcess::terminate() {
    long long none = 0;
    m_terminateAt.compare_exchange_strong(none, std::max(1LL, steadyMs()));
    signalGroup(SIGTERM);
}

int ChildProcess::pumpUntilExit(const Chunk& onOutput, const Chunk& onError) {
    const Chunk* handlers[2] = {&onOutput, &onError};
    int* fds[2] = {&m_outputFd, &m_errorFd};

    bool exited = false;
    while (!exited) {
        int timeout = watchMs;
        if (const long long at = m_terminateAt.load(); at != 0 && !m_killed) {
            const long long left = at + terminateGraceMs - steadyMs();
            if (left <= 0) {
                signalGroup(SIGKILL);
                m_killed = true;
            } else {
                timeout = static_cast<int>(std::min<long long>(left, watchMs));
            }
        }
        std::array<pollfd, 3> polled{};
        int streamOf[3] = {-1, -1, -1};
        nfds_t count = 0;
        for (int s = 0; s < 2; ++s) {
            if (*fds[s] >= 0) {
                polled[count] = {*fds[s], POLLIN, 0};
                streamOf[count++] = s;
            }
        }
        polled[count] = {m_pidFd, POLLIN, 0};
        const nfds_t pidSlot = count++;
        const int ready = ::poll(polled.data(), count, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;  // cannot watch any more; fall through to a blocking reap
        }
        for (nfds_t k = 0; k < pidSlot; ++k) {
            if (polled[k].revents == 0) continue;
            const int s = streamOf[k];
            if (readOnce(*fds[s], *handlers[s]) == ReadResult::ended) closeFd(*fds[s]);
        }
        exited = polled[pidSlot].revents != 0;
    }

    // Everything the process wrote before it ended is in the pipes now. Read
    // it without waiting for the write ends to close: a grandchild may hold
    // them open.
    for (int s = 0; s < 2; ++s) {
        while (*fds[s] >= 0) {
            const ReadResult result = readOnce(*fds[s], *handlers[s]);
            if (result == ReadResult::ended)
                closeFd(*fds[s]);
            else if (result == ReadResult::drained)
                break;
        }
        closeFd(*fds[s]);
    }
    return reap();
}

}  // namespace velmora
