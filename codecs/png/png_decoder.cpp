// PNG input through libpng. Palette and low-bit gray are expanded to 8 bits,
// transparency chunks to an alpha channel; 16-bit samples stay 16-bit.

#include "codecs/image/decoders.h"
#include "codecs/png/png_row_reader.h"

namespace codecs {

Result<DecodedImage> decode_png(FileBytes file, const DecodeLimits& limits) {
    auto opened = PngRowReader::open(file, limits);
    if (!opened) return opened.error();
    PngRowReader& reader = *opened.value();
    DecodedImage image;
    image.width = reader.width();
    image.height = reader.height();
    image.sample_type = reader.sample_type();
    image.layout = reader.layout();
    image.pixels.resize(reader.row_bytes() * reader.height());
    if (auto rows = reader.read_rows(reader.height(), image.pixels.data()); !rows) return rows.error();
    reader.finish();
    image.icc = reader.icc();
    return image;
}

}  // namespace codecs
