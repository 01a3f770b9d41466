#pragma once
// The commands. Each returns its success line (without the line feed)
// or throws Failure.

#include <string>

#include "velink/src/Args.h"

namespace velink {

std::string check_profile(const Args& args);
std::string convert_to_cmyk(const Args& args);
std::string soft_proof(const Args& args);
std::string render_srgb(const Args& args);

}  // namespace velink
