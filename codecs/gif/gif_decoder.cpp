// GIF input through giflib: the first frame on the logical screen. Pixels of
// the transparent colour, and screen area the frame does not cover, become
// transparent; an ICC profile travels in an "ICCRGBG1012" application block.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "codecs/image/decoders.h"
#include "codecs/image/limits.h"

namespace codecs {
namespace {

// Shared with on_read through the handle's UserData; position counts the bytes giflib has taken so
// far.
struct Source {
    FileBytes file;
    std::size_t position = 0;
};

int on_read(GifFileType* gif, GifByteType* out, int length) {
    auto* src = static_cast<Source*>(gif->UserData);
    if (length <= 0) return 0;
    // At most what remains, so a cut file gives giflib a short count instead of a read past the
    // end; position never passes size, so the subtraction cannot wrap.
    const std::size_t n = std::min<std::size_t>(std::size_t(length), src->file.size() - src->position);
    std::memcpy(out, src->file.data() + src->position, n);
    src->position += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The error giflib stored on the handle, or the fallback code when the handle is null or holds no
// error.
std::string gif_error(const GifFileType* gif, int fallback = D_GIF_ERR_DATA_TOO_BIG) {
    const int code = gif && gif->Error ? gif->Error : fallback;
    const char* text = GifErrorString(code);
    return text ? text : "decoding failed";
}

// Reads an extension's remaining sub-blocks, appending them to `sink`.
bool read_sub_blocks(GifFileType* gif, GifByteType* block, std::vector<std::uint8_t>* sink) {
    // Each sub-block starts with its length byte: block[0] = 5 appends the five bytes after it. A
    // null block ends the extension, and with a null sink the blocks are only skipped.
    while (block) {
        if (sink) sink->insert(sink->end(), block + 1, block + 1 + block[0]);
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

}  // namespace

Result<DecodedImage> decode_gif(FileBytes file, const DecodeLimits& limits) {
    Source source{file, 0};
    int open_error = 0;
    // source is declared before gif, so it is destroyed after the handle, and on_read never sees a
    // dead Source.
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, on_read, &open_error));
    if (!gif) {
        const char* text = GifErrorString(open_error);
        return ImageError::malformed("GIF", text ? text : "cannot read the header");
    }

    // A graphic control extension before the image sets this for the frame that follows.
    int transparent = NO_TRANSPARENT_COLOR;
    std::optional<std::vector<std::uint8_t>> icc;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return ImageError::malformed("GIF", gif_error(gif.get()));
        if (record == TERMINATE_RECORD_TYPE) return ImageError::malformed("GIF", "no image in the file");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return ImageError::malformed("GIF", gif_error(gif.get()));
            std::vector<std::uint8_t>* sink = nullptr;
            std::vector<std::uint8_t> profile;
            // The control block's payload is four bytes; a shorter one is skipped.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            } else if (code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                       std::memcmp(block + 1, "ICCRGBG1012", 11) == 0) {
                sink = &profile;
            }
            // The first block of the ICC extension is its identifier, so the profile starts with
            // the next sub-block; for any other extension this just moves on to the rest.
            if (block && DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                return ImageError::malformed("GIF", gif_error(gif.get()));
            if (!read_sub_blocks(gif.get(), block, sink)) return ImageError::malformed("GIF", gif_error(gif.get()));
            // A later ICC extension replaces an earlier one; an empty one keeps the earlier
            // profile.
            if (sink && !profile.empty()) icc = std::move(profile);
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return ImageError::malformed("GIF", gif_error(gif.get()));
        const GifImageDesc& frame = gif->Image;
        if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
            return ImageError::malformed("GIF", "invalid frame size");
        const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!map || !map->Colors || map->ColorCount <= 0) return ImageError::malformed("GIF", "no colour table");

        // The canvas is the logical screen, grown to hold the frame: a 100 by 80 screen with a
        // frame at left 90 and width 20 gives width 110.
        const std::uint64_t width = std::max<std::uint64_t>(std::uint64_t(std::max(gif->SWidth, 0)),
                                                            std::uint64_t(frame.Left) + std::uint64_t(frame.Width));
        const std::uint64_t height = std::max<std::uint64_t>(std::uint64_t(std::max(gif->SHeight, 0)),
                                                             std::uint64_t(frame.Top) + std::uint64_t(frame.Height));
        const bool covers = frame.Left == 0 && frame.Top == 0 && std::uint64_t(frame.Width) == width &&
                            std::uint64_t(frame.Height) == height;
        // Alpha is needed when a colour is transparent or when the frame leaves part of the canvas
        // uncovered, since that part stays zero.
        const bool alpha = transparent != NO_TRANSPARENT_COLOR || !covers;
        const int channels = alpha ? 4 : 3;
        // Checked before any allocation, so a huge screen size fails here.
        if (auto error = check_limits(width, height, std::uint64_t(channels), limits)) return *error;

        DecodedImage image;
        image.width = std::uint32_t(width);
        image.height = std::uint32_t(height);
        image.layout = alpha ? ChannelLayout::Rgba : ChannelLayout::Rgb;
        image.pixels.assign(image.row_bytes() * image.height, 0);

        std::vector<GifPixelType> line(std::size_t(frame.Width));
        auto put_row = [&](int y) {
            std::uint8_t* out = image.pixels.data() + std::size_t(frame.Top + y) * image.row_bytes() +
                                std::size_t(frame.Left) * std::size_t(channels);
            for (int x = 0; x < frame.Width; ++x, out += channels) {
                const int index = line[std::size_t(x)];
                if (index == transparent) continue;  // stays (0, 0, 0, 0)
                // An index past the colour table leaves the colour at zero, so with alpha that
                // pixel becomes opaque black.
                if (index < map->ColorCount) {
                    out[0] = map->Colors[index].Red;
                    out[1] = map->Colors[index].Green;
                    out[2] = map->Colors[index].Blue;
                }
                if (alpha) out[3] = 255;
            }
        };
        auto read_line = [&] { return DGifGetLine(gif.get(), line.data(), frame.Width) != GIF_ERROR; };
        if (frame.Interlace) {
            // Interlaced lines arrive in four passes, first every eighth row from 0, then every
            // eighth from 4, then every fourth from 2, then the odd rows. For height 5 the order
            // is 0, 4, 2, 1, 3.
            static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < frame.Height; y += kStep[pass]) {
                    if (!read_line()) return ImageError::malformed("GIF", gif_error(gif.get()));
                    put_row(y);
                }
        } else {
            for (int y = 0; y < frame.Height; ++y) {
                if (!read_line()) return ImageError::malformed("GIF", gif_error(gif.get()));
                put_row(y);
            }
        }
        // The profile can only come from extensions read before this frame.
        image.icc = std::move(icc);
        return image;
    }
}

}  // namespace codecs
