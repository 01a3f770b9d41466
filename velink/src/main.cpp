// velink: the colour tool the application runs for every colour-managed step.

#include <cstdio>
#include <string>
#include <vector>

#include "velink/src/Run.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const velink::RunOutcome outcome = velink::run(arguments);
    std::fwrite(outcome.stdout_line.data(), 1, outcome.stdout_line.size(), stdout);
    std::fwrite(outcome.stderr_line.data(), 1, outcome.stderr_line.size(), stderr);
    std::fflush(stdout);
    return outcome.status;
}
