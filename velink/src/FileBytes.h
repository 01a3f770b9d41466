#pragma once
// Whole-file reading for the profile given on the command line.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace velink {

// The file's bytes, or the operating system's text for why it cannot be read.
std::variant<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::string& path);

}  // namespace velink
