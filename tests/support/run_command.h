#pragma once
// Runs a shell command line (fixed text built by the test, never outside
// input) and collects its standard output.

#include <string>

namespace fixtures {

struct CommandResult {
    int status = -1;     // exit status, or -1 when it could not run
    std::string output;  // standard output (standard error when 2>&1 is added)
};

CommandResult run_command(const std::string& command_line);

// Quotes a path for the shell.
std::string shell_quote(const std::string& text);

}  // namespace fixtures
