// Windows icon input: the largest image of the directory (the deepest one
// among equals), stored either as a PNG or as a bottom-up DIB followed by
// its 1-bit transparency mask. DIB icons come out as RGBA.

#include <cstring>
#include <string>

#include "codecs/image/decoders.h"
#include "codecs/image/endian.h"
#include "codecs/image/new_image.h"

namespace codecs {
namespace {

ImageError malformed(std::string detail) { return ImageError::malformed("ICO", std::move(detail)); }

// One directory entry: area is width times height, bits is the declared bit count, and size and
// offset locate the image data in the file.
struct Entry {
    std::uint32_t area = 0, bits = 0, size = 0, offset = 0;
};

// Entries are 16 bytes each after a 6-byte header, and a size byte of 0 means 256. The larger area
// wins, a tie goes to the higher bit count, and a full tie keeps the earlier entry. With a count
// of 0 the zeroed entry is returned, and its empty data then fails as a truncated bitmap header.
Result<Entry> largest_entry(FileBytes file) {
    const std::size_t count = le16(file, 4);
    if (file.size() < 6 + 16 * count) return malformed("directory is truncated");
    Entry best;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + 16 * i;
        const std::uint32_t w = file[at] ? file[at] : 256, h = file[at + 1] ? file[at + 1] : 256;
        const Entry e{w * h, le16(file, at + 6), le32(file, at + 8), le32(file, at + 12)};
        if (i == 0 || e.area > best.area || (e.area == best.area && e.bits > best.bits)) best = e;
    }
    // Written as a subtraction so that offset plus size cannot overflow; it keeps the subspan in
    // decode_ico inside the file.
    if (best.offset > file.size() || best.size > file.size() - best.offset) return malformed("image data is truncated");
    return best;
}

Result<DecodedImage> decode_dib(FileBytes dib, const DecodeLimits& limits) {
    if (dib.size() < 40) return malformed("bitmap header is truncated");
    const std::uint32_t header = le32(dib, 0);
    const std::int32_t width = std::int32_t(le32(dib, 4)), stacked = std::int32_t(le32(dib, 8));
    const unsigned bits = le16(dib, 14);
    const std::uint32_t compression = le32(dib, 16), colors_used = le32(dib, 32);
    if (header < 40 || header > dib.size()) return malformed("bad bitmap header size");
    // stacked is the signed height: zero and INT32_MIN are refused, and any other negative value
    // means top-down rows.
    if (width <= 0 || stacked == 0 || stacked == INT32_MIN) return malformed("bad image size");
    // Compression 3 is accepted only at 32 bits, where its pixels are read exactly like
    // uncompressed ones.
    if (compression != 0 && !(compression == 3 && bits == 32))
        return ImageError::io("ICO", "unsupported compressed bitmap");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return ImageError::io("ICO", "unsupported bit depth " + std::to_string(bits));
    // The height counts the colour rows and the mask rows.
    const bool bottom_up = stacked > 0;
    // For example, a 32x32 icon stores 64 here; an odd count drops the extra row.
    const std::uint64_t height = std::uint64_t(bottom_up ? stacked : -std::int64_t(stacked)) / 2;
    auto image = new_image("ICO", std::uint64_t(width), height, SampleType::U8, ChannelLayout::Rgba, limits);
    if (!image) return image;

    // Only depths up to 8 have a palette of 4-byte entries: colors_used when it is nonzero and
    // below 2^bits, otherwise 2^bits, e.g. 16 entries for a 4-bit image with colors_used 0.
    const std::size_t palette_size =
        bits <= 8 ? (colors_used && colors_used < (1u << bits) ? colors_used : 1u << bits) : 0;
    const std::size_t palette_at = header;
    const std::uint64_t pixels_at = palette_at + 4ull * palette_size;
    // Rows are padded to 4 bytes: width 10 at 24 bits needs (240+31)/32*4 = 32 bytes, and its
    // 1-bit mask row needs 4.
    const std::uint64_t row = (std::uint64_t(width) * bits + 31) / 32 * 4;
    const std::uint64_t mask_row = (std::uint64_t(width) + 31) / 32 * 4;
    const std::uint64_t mask_at = pixels_at + row * height;
    // A 32-bit icon may leave its mask out; the others need it.
    const std::uint64_t needed = bits == 32 ? mask_at : mask_at + mask_row * height;
    if (needed > dib.size()) return malformed("pixel data is truncated");
    // This matters only at 32 bits; every other depth got past the check above only with its mask
    // present.
    const bool has_mask = mask_at + mask_row * height <= dib.size();

    bool any_alpha = false;
    std::uint8_t* out = image->pixels.data();
    for (std::uint64_t y = 0; y < height; ++y) {
        const std::uint64_t source_row = bottom_up ? height - 1 - y : y;
        const std::uint8_t* src = dib.data() + pixels_at + source_row * row;
        for (std::int32_t x = 0; x < width; ++x, out += 4) {
            if (bits >= 24) {
                const std::uint8_t* p = src + x * (bits / 8);
                out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = bits == 32 ? p[3] : 255;
                // Records whether any 32-bit pixel has nonzero alpha; if all of them are zero, the
                // mask decides alpha below.
                any_alpha |= bits == 32 && p[3] != 0;
                continue;
            }
            // Pixels are packed from the high bits: at 4 bits, x=2 is the high nibble of byte 1
            // and x=3 is its low nibble.
            const unsigned bit = unsigned(x) * bits;
            const unsigned index = (src[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            // Catches indices that fall past a palette shortened by colors_used.
            if (index >= palette_size) return malformed("palette index out of range");
            const std::uint8_t* c = dib.data() + palette_at + 4 * index;
            out[0] = c[2], out[1] = c[1], out[2] = c[0], out[3] = 255;
        }
    }
    // Icons whose colour data carries no alpha take it from the mask.
    if ((bits < 32 || !any_alpha) && has_mask) {
        out = image->pixels.data();
        for (std::uint64_t y = 0; y < height; ++y) {
            const std::uint64_t source_row = bottom_up ? height - 1 - y : y;
            const std::uint8_t* mask = dib.data() + mask_at + source_row * mask_row;
            // A set mask bit makes the pixel fully transparent and a clear bit makes it fully
            // opaque; mask bits are also packed from the high bit.
            for (std::int32_t x = 0; x < width; ++x, out += 4) out[3] = (mask[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        }
    }
    return image;
}

}  // namespace

// The PNG test looks at the chosen entry's own data, so a PNG-compressed icon goes through
// decode_png with the same limits.
Result<DecodedImage> decode_ico(FileBytes file, const DecodeLimits& limits) {
    const Entry entry = VELMORA_TRY(largest_entry(file));
    const FileBytes data = file.subspan(entry.offset, entry.size);
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() >= 8 && std::memcmp(data.data(), kPng, 8) == 0) return decode_png(data, limits);
    return decode_dib(data, limits);
}

}  // namespace codecs
