// WebP input through libwebp; the ICC profile comes from the ICCP chunk via
// the demuxer. Animated files yield their first frame.

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <string>

#include "codecs/image/decoders.h"
#include "codecs/image/limits.h"

namespace codecs {
namespace {

// Turns a libwebp status into message text; any other code falls through to the generic text.
std::string status_text(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
        case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
        case VP8_STATUS_SUSPENDED: return "suspended";
        case VP8_STATUS_USER_ABORT: return "aborted";
        case VP8_STATUS_NOT_ENOUGH_DATA: return "file is truncated";
        default: return "decoding failed";
    }
}

// Parses the container with the demuxer and looks for a profile only when the format flags
// advertise one. Chunk number 1 is the first ICCP chunk; an empty chunk yields no profile. The
// iterator is released whether or not the chunk was found.
std::optional<std::vector<std::uint8_t>> read_icc(FileBytes file) {
    const WebPData data{file.data(), file.size()};
    std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), WebPDemuxDelete);
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG)) return std::nullopt;
    WebPChunkIterator chunk;
    std::optional<std::vector<std::uint8_t>> icc;
    if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk) && chunk.chunk.size > 0)
        icc.emplace(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
    return icc;
}

// The animation decoder keeps two canvases of its own besides our copy.
constexpr std::uint64_t kAnimationBytesPerPixel = 12;

// Decodes with libwebp's animation decoder in RGBA with threads off. The canvas size from the
// decoder is checked against the limits again, and the first GetNext yields the first frame
// composited onto the full canvas.
std::optional<ImageError> first_frame(FileBytes file, const DecodeLimits& limits, DecodedImage& image) {
    const WebPData data{file.data(), file.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return ImageError::io("WebP", "cannot create the decoder");
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decoder(WebPAnimDecoderNew(&data, &options),
                                                                               WebPAnimDecoderDelete);
    if (!decoder) return ImageError::malformed("WebP", "invalid animation");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return ImageError::malformed("WebP", "invalid animation");
    if (auto error = check_limits(info.canvas_width, info.canvas_height, kAnimationBytesPerPixel, limits))
        return *error;
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame)
        return ImageError::malformed("WebP", "cannot decode the first frame");
    image.width = info.canvas_width;
    image.height = info.canvas_height;
    image.layout = ChannelLayout::Rgba;
    // The frame belongs to the decoder, which is deleted on return, so its canvas_width ×
    // canvas_height × 4 bytes are copied out.
    image.pixels.assign(frame, frame + std::size_t(image.width) * image.height * 4);
    return std::nullopt;
}

}  // namespace

// Reads the bitstream header first, then takes the animated or still path; both paths attach the
// ICC profile.
Result<DecodedImage> decode_webp(FileBytes file, const DecodeLimits& limits) {
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(file.data(), file.size(), &features);
    if (status != VP8_STATUS_OK) return ImageError::malformed("WebP", status_text(status));
    if (features.width <= 0 || features.height <= 0) return ImageError::malformed("WebP", "empty image");

    DecodedImage image;
    if (features.has_animation) {
        // The reported size is the canvas, which the decoder allocates as
        // soon as it is created.
        if (auto error = check_limits(std::uint64_t(features.width), std::uint64_t(features.height),
                                      kAnimationBytesPerPixel, limits))
            return *error;
        if (auto error = first_frame(file, limits, image)) return *error;
    } else {
        // Still images decode to 3 bytes per pixel, or 4 with alpha.
        const int channels = features.has_alpha ? 4 : 3;
        if (auto error = check_limits(std::uint64_t(features.width), std::uint64_t(features.height),
                                      std::uint64_t(channels), limits))
            return *error;
        image.width = std::uint32_t(features.width);
        image.height = std::uint32_t(features.height);
        image.layout = features.has_alpha ? ChannelLayout::Rgba : ChannelLayout::Rgb;
        image.pixels.resize(image.row_bytes() * image.height);
        // The stride equals the row size, so rows are packed with no gaps.
        const int stride = int(image.row_bytes());
        // The Into variants decode straight into the buffer already checked against the limits,
        // and return null on failure.
        const std::uint8_t* ok =
            features.has_alpha
                ? WebPDecodeRGBAInto(file.data(), file.size(), image.pixels.data(), image.pixels.size(), stride)
                : WebPDecodeRGBInto(file.data(), file.size(), image.pixels.data(), image.pixels.size(), stride);
        if (!ok) return ImageError::malformed("WebP", "cannot decode the image data");
    }
    // The profile is read from the whole file in a separate demux pass.
    image.icc = read_icc(file);
    return image;
}

}  // namespace codecs
