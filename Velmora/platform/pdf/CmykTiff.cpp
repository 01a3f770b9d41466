#include "Velmora/platform/pdf/CmykTiff.h"

#include "Velmora/platform/PlatformError.h"

#include <QFile>
#include <cstdarg>
#include <memory>
#include <tiffio.h>

namespace velmora {

namespace {

// A banner at print resolution is about 100 MB of CMYK; anything far larger
// is not a picture of ours.
constexpr qint64 maxSampleBytes = qint64(1) << 30;

int quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;  // handled: libtiff prints nothing
}

[[noreturn]] void unreadable(const QString& path, const char* reason) {
    throw PlatformError(path + QStringLiteral(": ") + QString::fromLatin1(reason));
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

}  // namespace

namespace CmykTiff {

CmykPicture read(const QString& path) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(maxSampleBytes));
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "r", options));
    TIFFOpenOptionsFree(options);
    if (!tiff) unreadable(path, "not a readable TIFF file");
    TIFF* t = tiff.get();

    uint32_t width = 0, height = 0;
    uint16_t photometric = 0, samplesPerPixel = 0, bitsPerSample = 0, planar = 0, inkSet = 0;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height) ||
        !TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric))
        unreadable(path, "TIFF without size or photometric interpretation");
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inkSet);
    if (photometric != PHOTOMETRIC_SEPARATED || samplesPerPixel != 4 || bitsPerSample != 8 ||
        planar != PLANARCONFIG_CONTIG || inkSet != INKSET_CMYK || TIFFIsTiled(t) || width == 0 || height == 0 ||
        qint64(width) * qint64(height) * 4 > maxSampleBytes || width > uint32_t(INT32_MAX / 4) ||
        height > uint32_t(INT32_MAX))
        unreadable(path, "not an 8-bit contiguous CMYK TIFF of a usable size");

    uint32_t profileSize = 0;
    void* profileData = nullptr;
    CmykPicture picture;
    if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &profileSize, &profileData) && profileData)
        picture.iccProfile = QByteArray(static_cast<const char*>(profileData), qsizetype(profileSize));

    const qsizetype rowBytes = qsizetype(width) * 4;
    if (TIFFScanlineSize64(t) != uint64_t(rowBytes)) unreadable(path, "unexpected TIFF row size");
    picture.width = int(width);
    picture.height = int(height);
    picture.samples.resize(rowBytes * qsizetype(height));
    for (uint32_t row = 0; row < height; ++row) {
        if (TIFFReadScanline(t, picture.samples.data() + rowBytes * qsizetype(row), row, 0) < 0)
            unreadable(path, "damaged TIFF pixel data");
    }
    if (!picture.isValid()) unreadable(path, "inconsistent CMYK picture");
    return picture;
}

}  // namespace CmykTiff

}  // namespace velmora
