// A velink run ended by SIGINT, SIGTERM or SIGHUP while it writes its output
// removes the part it wrote and ends by that signal, as a shell expects.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/velink/PngFiles.h"
#include "tests/velink/VelinkProcess.h"

namespace velink::testing {
namespace {

// Starts velink and sends it `signal` the moment `name` appears in `dir`
// (the output being created). Returns the wait status, or -1 when the file
// never appeared.
int signal_when_created(const std::vector<std::string>& arguments, const std::string& dir, const std::string& name,
                        int signal) {
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, dir.c_str(), IN_CREATE) < 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> storage{velink_path()};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;

    bool seen = false;
    alignas(inotify_event) char buffer[4096];
    while (!seen) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 60000) <= 0) break;
        const ssize_t n = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; n > 0 && at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name == event->name) seen = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (seen) kill(pid, signal);
    close(watch);
    int status = 0;
    waitpid(pid, &status, 0);
    return seen ? status : -1;
}

TEST(Interruption, ASignalDuringTheWriteLeavesNoPartOfTheOutput) {
    const std::string dir = make_temp_dir("interrupt");
    const std::string in = dir + "/noise.png";
    // Noise codes to a large file, so the write takes a while.
    PngRecipe noise{1600, 1600, 3, 8, {}, {}};
    noise.samples.resize(std::size_t(noise.width) * noise.height * 3);
    std::mt19937 random(7);
    for (std::uint8_t& sample : noise.samples) sample = std::uint8_t(random());
    write_png(in, noise);
    const std::string outputs = dir + "/out";
    ASSERT_EQ(mkdir(outputs.c_str(), 0755), 0);

    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // The signal may come after the run has already finished; a few
        // tries are enough to catch it writing.
        bool caught = false;
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            const std::string out = outputs + "/print.tif";
            unlink(out.c_str());
            const int status = signal_when_created({"cmyk", in, out}, outputs, "print.tif", signal);
            ASSERT_NE(status, -1) << "the output was never created";
            if (WIFEXITED(status)) {
                EXPECT_EQ(WEXITSTATUS(status), 0);
                EXPECT_TRUE(file_exists(out));  // done before the signal came: whole
                continue;
            }
            caught = true;
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_FALSE(file_exists(out));
        }
        EXPECT_TRUE(caught) << "the signal never came while the output was written";
    }
    remove_tree(dir);
}

}  // namespace
}  // namespace velink::testing
