/*
 * Runs velmora-upscale with posix_spawn. Standard output is collected line by line through a pipe
 * and standard error through a temporary file. start launches the child, and finish reads output
 * until end of file, then waits for the child and collects its status and error text.
 * cancel_program reads a given number of lines before sending SIGTERM.
 */
#include "RunProgram.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace velmora::upscale::testing {

// The path comes from VELMORA_BUNDLE_DIR at build time; posix_spawn uses it as given, without
// searching PATH.
const char* const kProgram = VELMORA_BUNDLE_DIR "/bin/velmora-upscale";

namespace {

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
    std::string errors_path;
};

// If mkstemp, pipe or posix_spawn fails, pid stays −1 and the callers return without calling
// finish.
Child start(const std::vector<std::string>& args) {
    Child child;
    char errors_template[] = "/tmp/velmora-upscale-stderr-XXXXXX";
    const int errors_fd = mkstemp(errors_template);
    child.errors_path = errors_template;
    int out[2];
    if (errors_fd < 0 || pipe(out) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the pipe's write end becomes stdout and the temporary file becomes stderr; the
    // read end is closed there.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors_fd, 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv{const_cast<char*>(kProgram)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Passing environ hands this process's environment to the child, so a test's setenv reaches
    // it.
    if (posix_spawn(&child.pid, kProgram, &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or reading the pipe would never reach end of file after
    // the child exits.
    close(out[1]);
    close(errors_fd);
    child.out = fdopen(out[0], "r");
    return child;
}

bool read_line(FILE* in, std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(in)) != EOF && c != '\n') line += char(c);
    // A last line without a newline still counts: "a\nb" gives "a", then "b", then false.
    return c != EOF || !line.empty();
}

void finish(Child& child, Finished& result) {
    std::string line;
    while (read_line(child.out, line)) result.lines.push_back(line);
    std::fclose(child.out);
    int status = 0;
    // All output is read before waiting, so a child blocked on a full pipe cannot stall the wait.
    waitpid(child.pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::ifstream errors(child.errors_path);
    std::ostringstream text;
    text << errors.rdbuf();
    result.errors = text.str();
    std::remove(child.errors_path.c_str());
}

}  // namespace

Finished run_program(const std::vector<std::string>& args) {
    Finished result;
    Child child = start(args);
    if (child.pid < 0) return result;
    finish(child, result);
    return result;
}

Finished cancel_program(const std::vector<std::string>& args, int after_lines, double& seconds_to_end) {
    Finished result;
    Child child = start(args);
    if (child.pid < 0) return result;
    std::string line;
    while (int(result.lines.size()) < after_lines && read_line(child.out, line)) result.lines.push_back(line);
    // The time runs from the signal until finish has drained the output and reaped the child.
    const auto signalled = std::chrono::steady_clock::now();
    kill(child.pid, SIGTERM);
    finish(child, result);
    seconds_to_end = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    return result;
}

}  // namespace velmora::upscale::testing
