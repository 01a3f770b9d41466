// velink: the colour tool the application runs for every colour-managed step.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "velink/src/Interruption.h"
#include "velink/src/Run.h"

int main(int argc, char** argv) {
    // Past the file-size limit a write fails with EFBIG and is reported like
    // any other; the default action would kill the run without its error line
    // and leave a partial file.
    std::signal(SIGXFSZ, SIG_IGN);
    velink::end_cleanly_on_signals();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const velink::RunOutcome outcome = velink::run(arguments);
    if (outcome.status == 0) velink::keep_outputs();
    std::fwrite(outcome.stdout_line.data(), 1, outcome.stdout_line.size(), stdout);
    std::fwrite(outcome.stderr_line.data(), 1, outcome.stderr_line.size(), stderr);
    std::fflush(stdout);
    return outcome.status;
}
