#pragma once
// libtiff over a file held in memory, with its messages captured instead of
// printed (velink prints exactly one line).

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace codecs::tiff {

struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    std::uint64_t position = 0;
    std::string last_error;
};

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens for reading; null with `file.last_error` set on failure. `file`
// must outlive the handle.
TiffHandle open_memory_tiff(MemoryFile& file, std::uint64_t max_single_allocation);

}  // namespace codecs::tiff
