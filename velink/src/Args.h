#pragma once
// The parsed command line: one record, defaults filled in before parsing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cms/rendering_intent.h"

namespace velink {

enum class Command : std::uint8_t { Cmyk, Proof, CheckProfile, Srgb };

struct Args {
    Command command = Command::Cmyk;
    std::string input;
    std::optional<std::string> output;
    std::optional<std::string> profile;
    cms::RenderingIntent intent = cms::RenderingIntent::RelativeColorimetric;
    float threshold = 4.0f;
    std::optional<std::string> mask;
    std::uint8_t quality = 95;
    std::optional<float> dpi;
};

// Parses the arguments after the program name. Throws Failure with the
// message of the first problem met.
Args parse_args(const std::vector<std::string>& arguments);

}  // namespace velink
