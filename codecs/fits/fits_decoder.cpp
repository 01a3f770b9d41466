// FITS input through cfitsio: the first image with data, as gray (two axes or a
// third axis of 1) or RGB (a third axis of 3, one plane per colour). Rows are
// stored from the bottom up. 8-bit and unsigned 16-bit data keep their type;
// any other data comes out as 32-bit float.

#include <fitsio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "codecs/image/decoders.h"
#include "codecs/image/new_image.h"

namespace codecs {
namespace {

struct FitsCloser {
    void operator()(fitsfile* f) const {
        int status = 0;
        fits_close_file(f, &status);
    }
};

ImageError fits_error(int status) {
    char text[FLEN_STATUS] = {};
    fits_get_errstatus(status, text);
    fits_clear_errmsg();
    return ImageError::malformed("FITS", text);
}

}  // namespace

Result<DecodedImage> decode_fits(FileBytes file, const DecodeLimits& limits) {
    // cfitsio reads whole 2880-byte records, also the last one of a file
    // that ends inside it: it gets a copy padded to whole records. It only
    // reads the buffer in read-only mode; the name is a fixed word so that
    // nothing in it can pick another driver.
    constexpr std::size_t kRecord = 2880;
    std::vector<std::uint8_t> records((file.size() + kRecord - 1) / kRecord * kRecord);
    std::copy(file.begin(), file.end(), records.begin());
    void* buffer = records.data();
    std::size_t size = records.size();
    fitsfile* opened = nullptr;
    int status = 0;
    if (fits_open_memfile(&opened, "input.fits", READONLY, &buffer, &size, 0, nullptr, &status))
        return fits_error(status);
    std::unique_ptr<fitsfile, FitsCloser> fits(opened);

    int type = 0, bitpix = 0, axes = 0;
    long sizes[3] = {0, 0, 0};
    if (fits_get_img_dim(fits.get(), &axes, &status)) return fits_error(status);
    // A primary unit without data is common; the picture is then the first
    // image extension.
    for (int hdu_type = IMAGE_HDU; axes == 0;) {
        if (fits_movrel_hdu(fits.get(), 1, &hdu_type, &status)) return fits_error(status);
        if (hdu_type == IMAGE_HDU && fits_get_img_dim(fits.get(), &axes, &status)) return fits_error(status);
    }
    if (fits_get_img_equivtype(fits.get(), &type, &status) || fits_get_img_type(fits.get(), &bitpix, &status))
        return fits_error(status);
    if (axes < 2 || axes > 3) return ImageError::io("FITS", "unsupported number of axes " + std::to_string(axes));
    if (fits_get_img_size(fits.get(), 3, sizes, &status)) return fits_error(status);
    const long planes = axes == 3 ? sizes[2] : 1;
    if (planes != 1 && planes != 3) return ImageError::io("FITS", "unsupported third axis " + std::to_string(planes));
    if (sizes[0] <= 0 || sizes[1] <= 0) return ImageError::malformed("FITS", "the image has no pixels");

    SampleType sample = SampleType::F32;
    int read_as = TFLOAT;
    if (type == BYTE_IMG) sample = SampleType::U8, read_as = TBYTE;
    if (type == USHORT_IMG) sample = SampleType::U16, read_as = TUSHORT;
    const std::uint64_t width = std::uint64_t(sizes[0]), height = std::uint64_t(sizes[1]);
    const std::size_t sample_bytes = std::size_t(bytes_per_sample(sample));
    auto image = new_image("FITS", width, height, sample, planes == 3 ? ChannelLayout::Rgb : ChannelLayout::Gray,
                           limits, std::uint64_t(planes) * sample_bytes);
    if (!image) return image;

    // cfitsio pads a cut last block with zeros: the data must all be there.
    LONGLONG header_at = 0, data_at = 0, data_end = 0;
    if (fits_get_hduaddrll(fits.get(), &header_at, &data_at, &data_end, &status)) return fits_error(status);
    const std::uint64_t stored_bytes = width * height * std::uint64_t(planes) * std::uint64_t(std::abs(bitpix)) / 8;
    if (std::uint64_t(data_at) > file.size() || file.size() - std::uint64_t(data_at) < stored_bytes)
        return ImageError::malformed("FITS", "pixel data is truncated");

    // Planes as stored, then interleaved with the rows turned upright.
    const std::size_t plane_samples = width * height;
    std::vector<std::uint8_t> stored(plane_samples * planes * sample_bytes);
    long first[3] = {1, 1, 1};
    int any_null = 0;
    if (fits_read_pix(fits.get(), read_as, first, long(plane_samples * planes), nullptr, stored.data(), &any_null,
                      &status))
        return fits_error(status);
    const std::size_t pixel_bytes = planes * sample_bytes;
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* out = image->pixels.data() + (height - 1 - y) * width * pixel_bytes;
        for (std::size_t x = 0; x < width; ++x)
            for (long p = 0; p < planes; ++p)
                std::memcpy(out + x * pixel_bytes + p * sample_bytes,
                            stored.data() + ((p * plane_samples) + y * width + x) * sample_bytes, sample_bytes);
    }
    return image;
}

}  // namespace codecs
