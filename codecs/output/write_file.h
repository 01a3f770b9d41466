#pragma once
// The one way output files reach the disk: created or truncated, then written
// whole in one go.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "codecs/image/result.h"

namespace codecs {

// A failure to write, with the complete message ("저장할 수 없습니다: " and
// the system's error text).
struct WriteError {
    std::string message;
    bool operator==(const WriteError&) const = default;
};

// Opens with create-or-truncate and permission bits 0666 (before the umask),
// writes every byte, closes. When the write fails the file is removed
// (a regular file that existed was already truncated), so that no partial
// file is left.
Result<Done, WriteError> write_file(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes);

// The same for a file held as ranges, written in order with gathered writes.
Result<Done, WriteError> write_file(const std::filesystem::path& path,
                                    std::span<const std::span<const std::uint8_t>> pieces);

}  // namespace codecs
