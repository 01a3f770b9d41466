#pragma once
// Whole-file reading for the profile given on the command line.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace velink {

// The file's bytes, or the operating system's text for why it cannot be read.
// Reading stops past `max_bytes` (an endless device, a huge file) with a
// "limit exceeded" text.
std::variant<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::string& path,
                                                                     std::uint64_t max_bytes);

}  // namespace velink
