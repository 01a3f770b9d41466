/*
 * Writes a result under a temporary name made by mkstemp beside the destination and renames it
 * over the destination on commit, so the destination never holds a partial file. open() copies the
 * temporary path into a static buffer and sets a flag. Handlers for SIGTERM, SIGINT and SIGHUP
 * read that flag, unlink the path and re-raise the signal. commit() and discard() clear the flag,
 * and every change to this shared state happens with those signals blocked.
 */
#include "upscaler/src/AtomicOutput.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora::upscale {
namespace {

// The one temporary file a signal handler may have to remove. Written only
// while the signals are blocked.
char pending_path[PATH_MAX + 16];
volatile sig_atomic_t pending = 0;

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// unlink and raise are async-signal-safe. Restoring the default action before raising makes the
// process end with that signal's usual status.
void remove_and_die(int signal_number) {
    if (pending) unlink(pending_path);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

void install_handlers() {
    // The handlers are installed on the first open only and stay for the rest of the process.
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = remove_and_die;
    sigemptyset(&action.sa_mask);
    for (int s : kStopSignals) sigaction(s, &action, nullptr);
}

// Runs `change` with the stop signals held back, so that the handler never
// sees a half-written path.
template <class F>
void without_signals(F change) {
    sigset_t block, previous;
    sigemptyset(&block);
    for (int s : kStopSignals) sigaddset(&block, s);
    // The old mask is saved and restored afterwards, so signals the caller had already blocked
    // stay blocked.
    sigprocmask(SIG_BLOCK, &block, &previous);
    change();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

Error failed(const std::string& what, const std::string& path) {
    return Error{"cannot " + what + " " + path + ": " + std::strerror(errno)};
}

}  // namespace

AtomicOutput::~AtomicOutput() { discard(); }

Result<void> AtomicOutput::open(const std::string& destination) {
    // Dropping any earlier temporary first lets one object be opened again.
    discard();
    destination_ = destination;
    std::string pattern = destination + ".XXXXXX";
    // The pattern and its terminating NUL must fit in pending_path, which is PATH_MAX + 16 bytes.
    if (pattern.size() > PATH_MAX) return Error{"the output path is too long: " + destination};
    install_handlers();
    int fd = -1;
    without_signals([&] {
        fd = mkstemp(pattern.data());
        if (fd < 0) return;
        // The copy includes the terminating NUL (size + 1) so the handler reads a complete C
        // string.
        std::memcpy(pending_path, pattern.c_str(), pattern.size() + 1);
        pending = 1;
    });
    if (fd < 0) return failed("create a file beside", destination);
    temporary_ = pattern;
    // mkstemp makes the file private; a result gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        close(fd);
        discard();
        return failed("write", destination);
    }
    return {};
}

Result<void> AtomicOutput::commit() {
    if (!file_) return Error{"no output is open"};
    // fsync makes sure the data reaches the disk before the rename points the destination name at
    // it.
    const bool written = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    // The stream is closed even when the flush failed, so it is never leaked.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed) {
        const Error error = failed("write", destination_);
        discard();
        return error;
    }
    if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        const Error error = failed("write", destination_);
        discard();
        return error;
    }
    // After the rename, the temporary name no longer exists. Clearing both the flag and temporary_
    // stops the handler and the destructor from unlinking anything.
    without_signals([] { pending = 0; });
    temporary_.clear();
    return {};
}

void AtomicOutput::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) {
        without_signals([] { pending = 0; });
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace velmora::upscale
