// HEIF and AVIF input through libheif: the primary image with its rotation
// and mirroring applied, as 8-bit RGB(A) or, for deeper coding, 16-bit. An
// ICC colour box is the embedded profile; an nclx box is not a profile.

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "codecs/image/decoders.h"
#include "codecs/image/new_image.h"

namespace codecs {
namespace {

// libheif's decoded planes and its own conversion buffer beside ours.
constexpr std::uint64_t kWorkingBytesPerPixel = 16;

// Deleter that calls the libheif release function Free; T is const for the handle and image
// because their release functions take const pointers, and the stored non-const pointer converts
// to those.
template <class T, void (*Free)(T*)>
struct HeifFree {
    void operator()(T* p) const { Free(p); }
};
using Context = std::unique_ptr<heif_context, HeifFree<heif_context, heif_context_free>>;
using Handle = std::unique_ptr<heif_image_handle, HeifFree<const heif_image_handle, heif_image_handle_release>>;
using Image = std::unique_ptr<heif_image, HeifFree<const heif_image, heif_image_release>>;
using Options = std::unique_ptr<heif_decoding_options, HeifFree<heif_decoding_options, heif_decoding_options_free>>;

// Returns bytes only for the ICC kinds prof and rICC; nclx, no profile, a zero size or a failed
// read all give nullopt, so an empty vector never comes back.
std::optional<std::vector<std::uint8_t>> icc_profile(const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return std::nullopt;
    std::vector<std::uint8_t> bytes(heif_image_handle_get_raw_color_profile_size(handle));
    if (bytes.empty() || heif_image_handle_get_raw_color_profile(handle, bytes.data()).code != heif_error_Ok)
        return std::nullopt;
    return bytes;
}

// format only names the file type in error texts. libheif errors marked as a security limit become
// limit_exceeded, and any other libheif error becomes malformed.
Result<DecodedImage> decode(FileBytes file, const DecodeLimits& limits, const std::string& format) {
    // heif_init runs once per process, on the first call, and later calls reuse its outcome.
    static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
    if (!initialised) return ImageError::io(format, "cannot start libheif");
    auto fail = [&](const heif_error& error) {
        if (error.subcode == heif_suberror_Security_limit_exceeded) return ImageError::limit_exceeded(error.message);
        return ImageError::malformed(format, error.message);
    };

    Context context(heif_context_alloc());
    if (!context) throw std::bad_alloc();
    // libheif takes this limit as an int, so a max_side above INT32_MAX is capped rather than
    // turning negative in the conversion.
    heif_context_set_maximum_image_size_limit(context.get(), int(std::min<std::uint32_t>(limits.max_side, INT32_MAX)));
    // libheif reads the bytes in place, so file must stay valid until context is destroyed at the
    // end of this call.
    if (heif_error e = heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr);
        e.code != heif_error_Ok)
        return fail(e);
    heif_image_handle* primary = nullptr;
    if (heif_error e = heif_context_get_primary_image_handle(context.get(), &primary); e.code != heif_error_Ok)
        return fail(e);
    // Declared after context, so the handle is released before the context on every return path.
    const Handle handle(primary);

    const int width = heif_image_handle_get_width(primary), height = heif_image_handle_get_height(primary);
    const bool alpha = heif_image_handle_has_alpha_channel(primary);
    const int bits = heif_image_handle_get_luma_bits_per_pixel(primary);
    const bool deep = bits > 8;
    if (width <= 0 || height <= 0) return ImageError::malformed(format, "the image has no pixels");
    // Size and working-memory limits are checked here, before libheif decodes any pixels; a
    // refused size returns new_image's error unchanged.
    auto image = new_image(format, std::uint64_t(width), std::uint64_t(height), deep ? SampleType::U16 : SampleType::U8,
                           alpha ? ChannelLayout::Rgba : ChannelLayout::Rgb, limits, kWorkingBytesPerPixel);
    if (!image) return image;

    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    Options options(heif_decoding_options_alloc());
    heif_image* decoded_image = nullptr;
    if (heif_error e = heif_decode_image(primary, &decoded_image, heif_colorspace_RGB, chroma, options.get());
        e.code != heif_error_Ok)
        return fail(e);
    const Image decoded(decoded_image);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(decoded_image, heif_channel_interleaved, &stride);
    // The copy below reads row_bytes from each of height rows, so the decoded plane must have
    // exactly the header's size.
    if (!plane || heif_image_get_width(decoded_image, heif_channel_interleaved) != width ||
        heif_image_get_height(decoded_image, heif_channel_interleaved) != height)
        return ImageError::malformed(format, "decoded image does not match its header");

    const std::size_t row = image->row_bytes();
    // Copied row by row because libheif's stride may include padding that the packed destination
    // rows lack.
    for (int y = 0; y < height; ++y)
        std::memcpy(image->pixels.data() + std::size_t(y) * row, plane + std::size_t(y) * std::size_t(stride), row);
    if (deep) {
        // Samples arrive in the coded range; spread them over 16 bits.
        const int coded =
            std::clamp(heif_image_get_bits_per_pixel_range(decoded_image, heif_channel_interleaved), 9, 16);
        // Clamping the reported range to 9..16 keeps the shift valid; at 16 bits top is 65535 and
        // the samples come out unchanged.
        const std::uint32_t top = (1u << coded) - 1;
        // Covers every 2-byte sample, alpha included; memcpy avoids assuming that the byte buffer
        // is aligned for uint16_t.
        for (std::size_t at = 0; at < image->pixels.size(); at += 2) {
            std::uint16_t v;
            std::memcpy(&v, &image->pixels[at], 2);
            // Rounded rescale from 0..top: at 10 bits top is 1023, so 1023 gives 65535 and 512
            // gives (512*65535+511)/1023 = 32800. A value above top is clamped first, and the
            // product always fits in 32 bits.
            v = std::uint16_t((std::min<std::uint32_t>(v, top) * 65535u + top / 2) / top);
            std::memcpy(&image->pixels[at], &v, 2);
        }
    }
    image->icc = icc_profile(primary);
    return image;
}

}  // namespace

Result<DecodedImage> decode_heif(FileBytes file, const DecodeLimits& limits) { return decode(file, limits, "HEIF"); }
Result<DecodedImage> decode_avif(FileBytes file, const DecodeLimits& limits) { return decode(file, limits, "AVIF"); }

}  // namespace codecs
