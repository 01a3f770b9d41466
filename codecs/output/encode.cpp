#include "codecs/output/encode.h"

#include "codecs/jpeg/cmyk_jpeg_writer.h"
#include "codecs/png/rgba_png_writer.h"
#include "codecs/tiff/cmyk_tiff_writer.h"

namespace codecs {

Result<std::vector<std::uint8_t>> encode_image(const OutputImage& image, FileKind kind,
                                               const EncodeOptions& options) {
    switch (kind) {
        case FileKind::Png: return encode_rgba_png(image, options);
        case FileKind::Jpeg: return encode_cmyk_jpeg(image, options);
        case FileKind::Tiff: return encode_cmyk_tiff(image, options);
    }
    return ImageError::invalid_image("unknown file kind");
}

}  // namespace codecs
