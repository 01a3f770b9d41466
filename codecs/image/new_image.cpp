/*
 * Gives a decoder its result image, whose pixel buffer is sized only after check_limits has
 * accepted the declared size. That check counts the result's bytes per pixel plus the decoder's
 * working bytes.
 */
#include "codecs/image/new_image.h"

#include "codecs/image/limits.h"

namespace codecs {

Result<DecodedImage> new_image(const std::string& format, std::uint64_t width, std::uint64_t height, SampleType type,
                               ChannelLayout layout, const DecodeLimits& limits,
                               std::uint64_t working_bytes_per_pixel) {
    // No pixels means a malformed file, refused before the limits are consulted.
    if (width == 0 || height == 0) return ImageError::malformed(format, "the image has no pixels");
    // Example: 3 channels of 2-byte samples give 6 bytes, so with working_bytes_per_pixel 2 the
    // limits see 8 bytes per pixel.
    const std::uint64_t pixel_bytes = std::uint64_t(channel_count(layout)) * bytes_per_sample(type);
    if (auto error = check_limits(width, height, pixel_bytes + working_bytes_per_pixel, limits)) return *error;
    DecodedImage image;
    image.width = std::uint32_t(width);
    image.height = std::uint32_t(height);
    image.sample_type = type;
    image.layout = layout;
    image.pixels.resize(image.row_bytes() * image.height);
    return image;
}

}  // namespace codecs
