/*
 * Parses a velink command line: a command word, an input path, then options that each take the
 * next argument as their value, and at most one output path. The first problem met throws Failure.
 * The command word is validated only after every other argument, so option errors come first.
 */
#include "velink/src/Args.h"

#include <string_view>

#include "velink/src/Failure.h"
#include "velink/src/Texts.h"
#include "velink/src/Values.h"

namespace velink {
namespace {

// Unknown names give nullopt; parse_args turns that into the unknown-command failure.
std::optional<Command> command_named(std::string_view name) {
    if (name == "cmyk") return Command::Cmyk;
    if (name == "proof") return Command::Proof;
    if (name == "check-profile") return Command::CheckProfile;
    if (name == "srgb") return Command::Srgb;
    return std::nullopt;
}

// Parses and stores the value of one of the options above.
void apply_option(Args& args, std::string_view name, const std::string& value) {
    // Only the six names accepted by is_option reach this function. A repeated option keeps its
    // last value.
    if (name == "--dpi") {
        const auto dpi = parse_float(value);
        if (!dpi) throw Failure(std::string(texts::kDpiNotNumber));
        args.dpi = *dpi;
    } else if (name == "--threshold") {
        const auto threshold = parse_float(value);
        if (!threshold) throw Failure(std::string(texts::kThresholdNotNumber));
        args.threshold = *threshold;
    } else if (name == "--quality") {
        const auto quality = parse_quality(value);
        if (!quality) throw Failure(std::string(texts::kQualityRange));
        args.quality = *quality;
    } else if (name == "--intent") {
        const auto intent = parse_intent(value);
        if (!intent) throw Failure(std::string(texts::kIntentNames));
        args.intent = *intent;
    } else if (name == "--mask") {
        args.mask = value;
    } else if (name == "--profile") {
        args.profile = value;
    }
}

bool is_option(std::string_view a) {
    return a == "--dpi" || a == "--mask" || a == "--intent" || a == "--profile" || a == "--quality" ||
           a == "--threshold";
}

}  // namespace

Args parse_args(const std::vector<std::string>& arguments) {
    Args args;
    if (arguments.empty()) throw Failure(std::string(texts::kNoCommand));
    const std::string& command = arguments[0];
    // A lone command word fails here for the missing input even when the command itself is
    // unknown.
    if (arguments.size() < 2) throw Failure(std::string(texts::kNoInput));
    args.input = arguments[1];

    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (is_option(a)) {
            // An option given as the last argument has no value to take.
            if (i + 1 >= arguments.size()) throw Failure(texts::joined(a, texts::kValueNeededAfter));
            // The value is consumed whatever it looks like, so "--mask --dpi" sets the mask to
            // "--dpi".
            apply_option(args, a, arguments[++i]);
        } else if (!args.output) {
            args.output = a;  // also any other "--word": it names a file then
        } else {
            // A second word that is not an option is rejected, even when it looks like an option.
            throw Failure(texts::joined(texts::kUnknownArgument, a));
        }
    }

    // Checked last, so a bad option is reported before a mistyped command.
    const auto known = command_named(command);
    if (!known) throw Failure(texts::joined(texts::kUnknownCommand, command));
    args.command = *known;
    return args;
}

}  // namespace velink
