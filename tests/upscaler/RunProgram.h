#pragma once
// Runs velmora-upscale as the application does: an argument list, no shell.

#include <string>
#include <vector>

namespace velmora::upscale::testing {

extern const char* const kProgram;

struct Finished {
    int status = -1;  // exit status; -1 when ended by a signal
    int signal = 0;
    std::vector<std::string> lines;  // standard output
    std::string errors;              // standard error
};

Finished run_program(const std::vector<std::string>& args);

// Starts the program and sends SIGTERM once it printed `after_lines` lines;
// `seconds_to_end` is the time from the signal to its end.
Finished cancel_program(const std::vector<std::string>& args, int after_lines, double& seconds_to_end);

}  // namespace velmora::upscale::testing
