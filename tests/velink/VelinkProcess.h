#pragma once
// Runs the built velink binary and collects what it printed.

#include <string>
#include <vector>

namespace velink::testing {

struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string velink_path();
ProcessResult run_velink(const std::vector<std::string>& arguments);

// A fresh empty folder below the test binary's folder, removed by the caller.
std::string make_temp_dir(const std::string& tag);
void remove_tree(const std::string& path);

// Runs a shell command line (outside tools: tiffinfo, djpeg, convert, ...);
// returns its standard output, and its exit status through `status`.
std::string shell_output(const std::string& command, int* status = nullptr);

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

}  // namespace velink::testing
