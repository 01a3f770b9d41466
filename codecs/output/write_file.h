#pragma once
// The one way output files reach the disk: created or truncated, then written
// whole in one go.

#include <cstdint>
#include <filesystem>
#include <span>

#include "codecs/image/result.h"

namespace codecs {

// Opens with create-or-truncate and permission bits 0666 (before the umask),
// writes every byte, closes. When the write fails the file is removed (a
// regular file that existed was already truncated), so that no partial file
// is left, and the result is WriteFailed with the system's text.
Result<void> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The same for a file held as ranges, written in order with gathered writes.
Result<void> write_file(const std::filesystem::path& path, std::span<const std::span<const std::uint8_t>> pieces);

}  // namespace codecs
