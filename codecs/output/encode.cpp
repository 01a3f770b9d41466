#include "codecs/output/encode.h"

#include <new>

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
    return "image";
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_image(const OutputImage& image, FileKind kind,
                                               const EncodeOptions& options) {
    try {
        switch (kind) {
            case FileKind::Png: return encode_rgba_png(image, options);
            case FileKind::Jpeg: return encode_cmyk_jpeg(image, options);
            case FileKind::Tiff: return encode_cmyk_tiff(image, options);
        }
    } catch (const std::bad_alloc&) {
        return ImageError::encode_failed(name_of(kind), "not enough memory");
    }
    return ImageError::invalid_image("unknown file kind");
}

}  // namespace codecs
