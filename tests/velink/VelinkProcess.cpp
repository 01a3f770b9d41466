/*
 * Runs the built velink binary as a child process and provides the file helpers the tests share.
 * run_velink sends the child's standard output and error to files in a fresh folder, waits for the
 * child to finish, reads both files back and removes the folder. shell_output runs a shell command
 * line through popen and collects its output.
 */
#include "tests/velink/VelinkProcess.h"

#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace velink::testing {

// VELMORA_BUNDLE_DIR has to be defined when compiling. The binary is looked for in its bin folder.
std::string velink_path() { return std::string(VELMORA_BUNDLE_DIR) + "/bin/velink"; }

ProcessResult run_velink(const std::vector<std::string>& arguments) {
    const std::string dir = make_temp_dir("proc");
    const std::string out_path = dir + "/out", err_path = dir + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptors 1 and 2 are opened on the capture files, truncated, with
    // owner-only permissions.
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argv_storage{velink_path()};
    argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers point into argv_storage, which stays alive until after posix_spawn, with a null
    // pointer ending the list.
    for (auto& a : argv_storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawn_error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawn_error != 0) throw std::runtime_error("cannot start " + velink_path());
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ProcessResult result;
    // A child killed by a signal reports 128 plus the signal number, as a shell does: SIGSEGV (11)
    // gives 139.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    remove_tree(dir);
    return result;
}

std::string make_temp_dir(const std::string& tag) {
    std::string pattern = std::filesystem::current_path().string() + "/velink-" + tag + "-XXXXXX";
    // mkdtemp replaces the six X's in place, which is why the string's own buffer is passed to it.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void remove_tree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string shell_output(const std::string& command, int* status) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    const int wstatus = pclose(pipe);
    // -1 when the shell did not exit normally.
    if (status) *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return out;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A missing or unreadable file gives an empty string rather than an error.
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace velink::testing
