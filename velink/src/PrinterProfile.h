#pragma once
// The CMYK printer profile of a run: the file given on the command line, or
// the built-in coated CMYK profile when there is none.

#include <memory>
#include <optional>
#include <string>

#include "cms/profile.h"

namespace velink {

// Reads, parses and checks that the profile is a CMYK (or four-colour) one.
// Throws Failure with the matching message otherwise.
std::shared_ptr<const cms::Profile> load_printer_profile(const std::optional<std::string>& path);

}  // namespace velink
