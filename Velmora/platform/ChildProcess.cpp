#include "Velmora/platform/ChildProcess.h"

#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/SystemErrorText.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

extern char** environ;

namespace velmora {

namespace {

// Called through syscall(): the C library's own wrappers are not usable from
// C++ with every glibc version we build on.
int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

void pidfdSignal(int pidFd, int signal) { ::syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0); }

[[noreturn]] void failLaunch(const QString& program, int error) { throw systemError(program, error); }

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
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
    ::fcntl(pipe.read, F_SETFL, ::fcntl(pipe.read, F_GETFL) | O_NONBLOCK);
}

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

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

}  // namespace

ChildProcess::ChildProcess(const Launch& launch) {
    Pipe output;
    Pipe error;
    if (launch.captureOutput) openPipe(output, launch.program);
    openPipe(error, launch.program);

    SpawnSetup setup;
    if (launch.captureOutput)
        posix_spawn_file_actions_adddup2(&setup.actions, output.write, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, error.write, STDERR_FILENO);
    const QByteArray directory = QFile::encodeName(launch.workingDirectory);
    posix_spawn_file_actions_addchdir_np(&setup.actions, directory.constData());

    // The child starts with default signal handling and nothing blocked,
    // whatever this process ignores (SIGPIPE) or blocks on its threads.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray program = QFile::encodeName(launch.program);
    std::vector<QByteArray> storage;
    storage.reserve(static_cast<std::size_t>(launch.arguments.size()) + 1);
    storage.push_back(program);
    for (const QString& argument : launch.arguments) storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& item : storage) argv.push_back(item.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawnError =
        ::posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (spawnError != 0) failLaunch(launch.program, spawnError);
    m_pid = pid;

    // The pid stays ours until we reap it, so the pidfd refers to this child
    // even if it has already exited.
    m_pidFd = pidfdOpen(m_pid);
    if (m_pidFd < 0) {
        const int openError = errno;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
        m_reaped = true;
        failLaunch(launch.program, openError);
    }
    m_outputFd = std::exchange(output.read, -1);
    m_errorFd = std::exchange(error.read, -1);
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0 && !m_reaped) {
        pidfdSignal(m_pidFd, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
    }
    closeFd(m_outputFd);
    closeFd(m_errorFd);
    closeFd(m_pidFd);
}

void ChildProcess::terminate() const {
    // A pidfd never addresses a recycled pid, so a late request is harmless.
    if (m_pidFd >= 0) pidfdSignal(m_pidFd, SIGTERM);
}

int ChildProcess::pumpUntilExit(const Chunk& onOutput, const Chunk& onError) {
    const Chunk* handlers[2] = {&onOutput, &onError};
    int* fds[2] = {&m_outputFd, &m_errorFd};

    bool exited = false;
    while (!exited) {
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
        if (::poll(polled.data(), count, -1) < 0) {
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

}  // namespace velmora
