#pragma once
// The one way files are read: whole, into memory.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "codecs/image/result.h"

namespace codecs {

// Every byte of the file, also when it grows while being read; a folder or
// an unreadable file gives ReadFailed with the system's text.
Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path);

}  // namespace codecs
