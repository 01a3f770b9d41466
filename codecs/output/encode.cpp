/*
 * Sends an output image to the PNG, JPEG or TIFF writer according to FileKind. A std::bad_alloc or
 * std::runtime_error escaping a writer becomes an encode_failed error naming the format.
 * encode_image builds on encode_image_file and joins its pieces into one vector.
 */
#include "codecs/output/encode.h"

#include <new>
#include <stdexcept>

#include "codecs/jpeg/cmyk_jpeg_writer.h"
#include "codecs/png/rgba_png_writer.h"
#include "codecs/tiff/cmyk_tiff_writer.h"

namespace codecs {

namespace {

constexpr const char* name_of(FileKind kind) {
    switch (kind) {
        case FileKind::Png: return "PNG";
        case FileKind::Jpeg: return "JPEG";
        case FileKind::Tiff: return "TIFF";
    }
    // Only a value outside the three enumerators gets here.
    return "image";
}

}  // namespace

Result<EncodedFile> encode_image_file(const OutputImage& image, FileKind kind, const EncodeOptions& options) {
    // Wraps the JPEG writer's single vector as an EncodedFile, so the JPEG case matches the other
    // two.
    auto whole = [](Result<std::vector<std::uint8_t>> bytes) -> Result<EncodedFile> {
        if (!bytes) return bytes.error();
        return EncodedFile(std::move(bytes).value());
    };
    try {
        switch (kind) {
            case FileKind::Png: return encode_rgba_png(image, options);
            case FileKind::Jpeg: return whole(encode_cmyk_jpeg(image, options));
            case FileKind::Tiff: return encode_cmyk_tiff(image, options);
        }
    } catch (const std::bad_alloc&) {
        return ImageError::encode_failed(name_of(kind), "not enough memory");
    } catch (const std::runtime_error& e) {
        return ImageError::encode_failed(name_of(kind), e.what());
    }
    // Reached when kind is none of the three values and the switch falls through.
    return ImageError::invalid_image("unknown file kind");
}

Result<std::vector<std::uint8_t>> encode_image(const OutputImage& image, FileKind kind, const EncodeOptions& options) {
    auto file = encode_image_file(image, kind, options);
    if (!file) return file.error();
    try {
        // Joining allocates a second full copy of the file, so it can run out of memory on its own
        // and is guarded separately.
        return file->joined();
    } catch (const std::bad_alloc&) {
        return ImageError::encode_failed(name_of(kind), "not enough memory");
    }
}

}  // namespace codecs
