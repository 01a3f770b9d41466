#pragma once
// The one way files are read: whole, into memory.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "codecs/image/result.h"

namespace codecs {

// Every byte of the file, also when it grows while being read; a folder or
// an unreadable file gives ReadFailed with the system's text. Reading stops
// once the file is larger than `max_bytes` (an endless device, a huge file)
// with LimitExceeded, so nothing more than that is ever held.
Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path, std::uint64_t max_bytes);

}  // namespace codecs
