#include "velink/src/Run.h"

#include <new>

#include "velink/src/Args.h"
#include "velink/src/Commands.h"
#include "velink/src/Failure.h"
#include "velink/src/Texts.h"
#include "velink/src/Utf8.h"

namespace velink {
namespace {

// The application reads standard error line by line: a line break inside an
// echoed argument or a system text must not split the one error line.
RunOutcome failed(std::string_view message) {
    RunOutcome outcome;
    outcome.status = 1;
    outcome.stderr_line.append(texts::kErrorPrefix);
    for (char c : message) outcome.stderr_line.push_back(c == '\n' || c == '\r' ? ' ' : c);
    outcome.stderr_line.append("\n");
    return outcome;
}

}  // namespace

RunOutcome run(const std::vector<std::string>& arguments) {
    // Paths and messages are UTF-8 text from here on; refuse anything else
    // before touching a file.
    for (const std::string& argument : arguments)
        if (!is_valid_utf8(argument)) return failed(texts::kArgumentNotUtf8);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        RunOutcome usage;
        usage.stdout_line = std::string(texts::kUsage);
        return usage;
    }
    try {
        const Args args = parse_args(arguments);
        std::string line;
        switch (args.command) {
            case Command::CheckProfile: line = check_profile(args); break;
            case Command::Cmyk: line = convert_to_cmyk(args); break;
            case Command::Proof: line = soft_proof(args); break;
            case Command::Srgb: line = render_srgb(args); break;
        }
        RunOutcome outcome;
        outcome.stdout_line = line + "\n";
        return outcome;
    } catch (const Failure& failure) {
        return failed(failure.what());
    } catch (const std::bad_alloc&) {
        return failed(texts::kOutOfMemory);
    }
}

}  // namespace velink
