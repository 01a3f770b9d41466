#include "velink/src/Interruption.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "codecs/output/unfinished_files.h"

namespace velink {
namespace {

// A signal ignored when we start (nohup, a background job) stays ignored.
sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaddset(&set, signal);
    }
    return set;
}

// An ordinary thread, not a handler: it may take the lock of the unfinished
// files like any other code.
void wait_and_end(sigset_t set) {
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {}
    codecs::unfinished_files::remove_all_for_good();
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    _exit(128 + signal);  // not reached: the default action ends the process
}

}  // namespace

void end_cleanly_on_signals() {
    const sigset_t set = ending_signals();
    if (sigisemptyset(&set)) return;
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    codecs::unfinished_files::track();
    std::thread(wait_and_end, set).detach();
}

void keep_outputs() { codecs::unfinished_files::keep_all(); }

}  // namespace velink
