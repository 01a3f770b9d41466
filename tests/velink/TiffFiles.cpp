/*
 * Writes 8-bit interleaved TIFF fixtures with libtiff. Both public writers pass a photometric
 * value to one shared writer. That writer sets the header tags, marks one extra channel as
 * unassociated alpha, embeds the ICC bytes when given, and writes every row into a single strip. A
 * file that cannot be created or written raises std::runtime_error.
 */
#include "tests/velink/TiffFiles.h"

#include <stdexcept>

#include <tiffio.h>

namespace velink::testing {

namespace {

void write_tiff(const std::string& path, std::uint32_t width, std::uint32_t height,
                const std::vector<std::uint8_t>& samples, int channels, std::uint16_t photometric,
                const std::string& icc) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) throw std::runtime_error("cannot create " + path);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    // Separated (CMYK) has 4 colour channels and anything else has 3. So 5 channels for CMYK or 4
    // for RGB means a trailing alpha channel.
    const int colour = photometric == PHOTOMETRIC_SEPARATED ? 4 : 3;
    if (channels > colour) {
        const std::uint16_t alpha[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, alpha);
    }
    // An empty string means no profile, so no tag is written.
    if (!icc.empty()) TIFFSetField(tif, TIFFTAG_ICCPROFILE, std::uint32_t(icc.size()), icc.data());
    const std::size_t row_bytes = std::size_t(width) * std::size_t(channels);
    for (std::uint32_t y = 0; y < height; ++y) {
        // samples must hold at least width × channels × height bytes. Row y starts at y·row_bytes,
        // so width 6 with 4 channels gives 24-byte rows.
        std::vector<std::uint8_t> row(samples.begin() + y * row_bytes, samples.begin() + (y + 1) * row_bytes);
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) {
            // The handle is closed before throwing, so a failed write does not leave it open.
            TIFFClose(tif);
            throw std::runtime_error("cannot write " + path);
        }
    }
    TIFFClose(tif);
}

}  // namespace

void write_rgb_tiff(const std::string& path, std::uint32_t width, std::uint32_t height,
                    const std::vector<std::uint8_t>& rgb, const std::string& icc) {
    write_tiff(path, width, height, rgb, 3, PHOTOMETRIC_RGB, icc);
}

void write_cmyk_tiff(const std::string& path, std::uint32_t width, std::uint32_t height,
                     const std::vector<std::uint8_t>& samples, int channels, const std::string& icc) {
    write_tiff(path, width, height, samples, channels, PHOTOMETRIC_SEPARATED, icc);
}

}  // namespace velink::testing
