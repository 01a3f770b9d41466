#pragma once
// One velink run: arguments in, one line and an exit status out.

#include <string>
#include <vector>

namespace velink {

struct RunOutcome {
    int status = 0;
    std::string stdout_line;  // with its line feed; empty on failure
    std::string stderr_line;  // "오류: …" with its line feed; empty on success
};

// Runs one command on the arguments after the program name. Never throws.
RunOutcome run(const std::vector<std::string>& arguments);

}  // namespace velink
