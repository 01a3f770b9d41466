#include "Velmora/platform/pdf/CmykTiff.h"

#include "Velmora/AppModel/AppError.h"

#include <QFile>
#include <cstdarg>
#include <memory>
#include <tiffio.h>

namespace {

// A banner at print resolution is about 100 MB of CMYK; anything far larger
// is not a picture of ours.
constexpr qint64 maxSampleBytes = qint64(1) << 30;

int quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;  // handled: libtiff prints nothing
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

} // namespace

namespace CmykTiff {

CmykPicture read(const QString& path)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(maxSampleBytes));
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "r", options));
    TIFFOpenOptionsFree(options);
    if (!tiff)
        throw AppError::cannotOpen();
    TIFF* t = tiff.get();

    uint32_t width = 0, height = 0;
    uint16_t photometric = 0, samplesPerPixel = 0, bitsPerSample = 0, planar = 0, inkSet = 0;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height)
        || !TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric))
        throw AppError::cannotOpen();
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inkSet);
    if (photometric != PHOTOMETRIC_SEPARATED || samplesPerPixel != 4 || bitsPerSample != 8
        || planar != PLANARCONFIG_CONTIG || inkSet != INKSET_CMYK || TIFFIsTiled(t) || width == 0 || height == 0
        || qint64(width) * qint64(height) * 4 > maxSampleBytes || width > uint32_t(INT32_MAX / 4)
        || height > uint32_t(INT32_MAX))
        throw AppError::cannotOpen();

    uint32_t profileSize = 0;
    void* profileData = nullptr;
    CmykPicture picture;
    if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &profileSize, &profileData) && profileData)
        picture.iccProfile = QByteArray(static_cast<const char*>(profileData), qsizetype(profileSize));

    const qsizetype rowBytes = qsizetype(width) * 4;
    if (TIFFScanlineSize64(t) != uint64_t(rowBytes))
        throw AppError::cannotOpen();
    picture.width = int(width);
    picture.height = int(height);
    picture.samples.resize(rowBytes * qsizetype(height));
    for (uint32_t row = 0; row < height; ++row) {
        if (TIFFReadScanline(t, picture.samples.data() + rowBytes * qsizetype(row), row, 0) < 0)
            throw AppError::cannotOpen();
    }
    if (!picture.isValid())
        throw AppError::cannotOpen();
    return picture;
}

} // namespace CmykTiff
