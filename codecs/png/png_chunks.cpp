#include "codecs/png/png_chunks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "codecs/image/endian.h"

namespace codecs {
namespace {

// Profiles run to a few megabytes; anything inflating past this is not one.
constexpr std::size_t kMaxProfileBytes = 64u << 20;

std::optional<std::vector<std::uint8_t>> inflate_profile(std::span<const std::uint8_t> compressed) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    std::vector<std::uint8_t> out;
    std::uint8_t block[1 << 15];
    z.next_in = const_cast<std::uint8_t*>(compressed.data());
    z.avail_in = uInt(compressed.size());
    int status;
    do {
        z.next_out = block;
        z.avail_out = sizeof block;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) break;
        out.insert(out.end(), block, block + (sizeof block - z.avail_out));
        if (out.size() > kMaxProfileBytes) status = Z_MEM_ERROR;
    } while (status == Z_OK);
    inflateEnd(&z);
    // A stream cut short still hands over what it holds (Z_BUF_ERROR): the
    // profile reader judges those bytes as it would any other carrier's.
    if (status != Z_STREAM_END && status != Z_BUF_ERROR) return std::nullopt;
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace

PngChunkFacts scan_png_chunks(std::span<const std::uint8_t> file) {
    PngChunkFacts facts;
    bool profile_seen = false, image_data_seen = false;
    for (std::size_t at = 8; file.size() - at >= 12;) {
        const std::uint32_t length = be32(file, at);
        const std::span<const std::uint8_t> data =
            file.subspan(at + 8, std::min<std::size_t>(length, file.size() - at - 8));
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
            facts.image_data_bytes += data.size();
            image_data_seen = true;
        } else if (std::memcmp(&file[at + 4], "iCCP", 4) == 0 && !profile_seen && !image_data_seen) {
            // Name, its terminating zero, the compression method, then zlib data.
            profile_seen = true;
            const auto end_of_name = std::find(data.begin(), data.begin() + std::min<std::size_t>(data.size(), 80), 0);
            const std::size_t name = std::size_t(end_of_name - data.begin());
            if (name < data.size() && name + 2 <= data.size() && data[name + 1] == 0)
                facts.icc = inflate_profile(data.subspan(name + 2));
        } else if (std::memcmp(&file[at + 4], "IEND", 4) == 0) {
            break;
        }
        if (length > file.size() - at - 12) break;
        at += 12 + std::size_t(length);
    }
    return facts;
}

}  // namespace codecs
