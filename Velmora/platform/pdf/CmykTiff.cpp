/*
 * Reads 8-bit contiguous CMYK TIFF files with libtiff and turns them into CmykPicture objects.
 * readStrips checks the tags, loads the whole file and records a view of each strip, so LZW or
 * uncompressed strips can go into a PDF undecoded. picture builds the coded samples from those
 * views, joining LZW strips lazily or recompressing raw ones with Flate. readSamples reads the
 * file again through libtiff to decode full samples. Every failure throws PlatformError naming the
 * path.
 */
#include "Velmora/platform/pdf/CmykTiff.h"

#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/pdf/LzwStrips.h"

#include <QFile>
#include <cstdarg>
#include <algorithm>
#include <memory>
#include <tiffio.h>

namespace velmora {

namespace {

// A banner at print resolution is about 100 MB of CMYK; anything far larger
// is not a picture of ours.
constexpr qint64 maxSampleBytes = qint64(1) << 30;

// Serves as both error and warning handler; returning 1 marks a message as handled. Failures are
// then seen only through libtiff's return values.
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

CmykStrips readStrips(const QString& path) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    // libtiff refuses any single allocation larger than this, so a file claiming huge sizes fails
    // before the memory is taken.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(maxSampleBytes));
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "r", options));
    TIFFOpenOptionsFree(options);
    if (!tiff) unreadable(path, "not a readable TIFF file");
    TIFF* t = tiff.get();

    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    uint16_t photometric = 0, samplesPerPixel = 0, bitsPerSample = 0, planar = 0, inkSet = 0, compression = 0;
    uint16_t predictor = PREDICTOR_NONE;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height) ||
        !TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric))
        unreadable(path, "TIFF without size or photometric interpretation");
    // Missing tags take libtiff's defaults, such as one sample per pixel and one bit per sample,
    // so a file without them fails the check below.
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inkSet);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // The width bound keeps width × 4 within an int for row sizes. E.g. 10,000 × 8,000 pixels
    // gives 320,000,000 bytes, under the 1 GiB limit.
    if (photometric != PHOTOMETRIC_SEPARATED || samplesPerPixel != 4 || bitsPerSample != 8 ||
        planar != PLANARCONFIG_CONTIG || inkSet != INKSET_CMYK || TIFFIsTiled(t) || width == 0 || height == 0 ||
        qint64(width) * qint64(height) * 4 > maxSampleBytes || width > uint32_t(INT32_MAX / 4) ||
        height > uint32_t(INT32_MAX))
        unreadable(path, "not an 8-bit contiguous CMYK TIFF of a usable size");
    // The PDF filters that take the strips as they are.
    const bool lzw = compression == COMPRESSION_LZW;
    // Only the codecs that difference know the field (asking another clears it).
    if (lzw) TIFFGetFieldDefaulted(t, TIFFTAG_PREDICTOR, &predictor);
    // Only uncompressed strips, or LZW strips with or without predictor 2, pass; Deflate or JPEG
    // strips, for instance, are refused.
    if (!(lzw || compression == COMPRESSION_NONE) || !(predictor == PREDICTOR_NONE || (lzw && predictor == 2)))
        unreadable(path, "CMYK TIFF compressed in a way a PDF cannot take");

    CmykStrips strips;
    strips.width = int(width);
    strips.height = int(height);
    // A missing RowsPerStrip defaults to a huge value, so capping it at height makes one strip
    // hold the whole picture.
    strips.rowsPerStrip = int(std::min(rowsPerStrip, height));
    strips.lzw = lzw;
    strips.differenced = predictor == 2;
    uint32_t profileSize = 0;
    void* profileData = nullptr;
    if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &profileSize, &profileData) && profileData)
        strips.iccProfile = QByteArray(static_cast<const char*>(profileData), qsizetype(profileSize));

    const uint32_t count = TIFFNumberOfStrips(t);
    // The strip count must equal ceil(height / rowsPerStrip); e.g. a height of 100 with 16 rows
    // per strip needs 7 strips.
    if (count != (height + uint32_t(strips.rowsPerStrip) - 1) / uint32_t(strips.rowsPerStrip))
        unreadable(path, "TIFF strips that do not cover the picture");
    // The file read whole in one go; the strips are views into it.
    QFile file(path);
    // The file size is bounded too, at twice the sample limit, before the whole file is read into
    // memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 2 * maxSampleBytes) unreadable(path, "unreadable TIFF file");
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size()) unreadable(path, "unreadable TIFF file");
    const qint64 rowBytes = qint64(width) * 4;
    strips.strips.reserve(count);
    for (uint32_t s = 0; s < count; ++s) {
        const uint64_t offset = TIFFGetStrileOffset(t, s);
        const uint64_t size = TIFFGetStrileByteCount(t, s);
        // The check cannot overflow because size is compared with what is left after offset, never
        // offset + size with the file size.
        if (size == 0 || offset > uint64_t(bytes.size()) || size > uint64_t(bytes.size()) - offset)
            unreadable(path, "damaged TIFF strip");
        if (!lzw) {
            const qint64 rows = std::min<qint64>(strips.rowsPerStrip, qint64(height) - qint64(s) * strips.rowsPerStrip);
            // An uncompressed strip must hold exactly its rows. The last strip may be shorter,
            // e.g. 4 rows when 100 rows are cut into strips of 16.
            if (size != uint64_t(rows * rowBytes)) unreadable(path, "TIFF strip of the wrong size");
        }
        strips.strips.append(QByteArrayView(bytes.constData() + offset, qsizetype(size)));
    }
    // The views point into bytes, and keeping that QByteArray in files shares its data, so the
    // views stay valid after this returns.
    strips.files.append(bytes);
    return strips;
}

QByteArray readSamples(const QString& path, int* width) {
    // Checked as readStrips does; libtiff decodes them.
    const CmykStrips strips = readStrips(path);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "r", options));
    TIFFOpenOptionsFree(options);
    if (!tiff) unreadable(path, "not a readable TIFF file");
    const qsizetype rowBytes = qsizetype(strips.width) * 4;
    // One buffer holds the whole picture, and each strip decodes straight into its own rows.
    QByteArray samples(rowBytes * strips.height, Qt::Uninitialized);
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tiff.get()); ++s) {
        // Strip s starts at row s × rowsPerStrip; e.g. strip 2 with 16 rows of 400 bytes starts at
        // byte 12,800.
        const qsizetype at = qsizetype(s) * strips.rowsPerStrip * rowBytes;
        // The size given is the room left after at, so libtiff never writes past the end of the
        // buffer.
        const tmsize_t got = TIFFReadEncodedStrip(tiff.get(), s, samples.data() + at, tmsize_t(samples.size() - at));
        const qsizetype rows =
            std::min<qsizetype>(strips.rowsPerStrip, strips.height - qsizetype(s) * strips.rowsPerStrip);
        // A strip shorter than its rows means damaged or truncated data.
        if (got != tmsize_t(rows * rowBytes)) unreadable(path, "damaged TIFF strip");
    }
    if (width) *width = strips.width;
    return samples;
}

CmykPicture picture(const CmykStrips& strips) {
    CmykPicture picture;
    picture.width = strips.width;
    picture.height = strips.height;
    picture.iccProfile = strips.iccProfile;
    if (strips.lzw) {
        // Joined as the PDF is written; the strips' files stay with it.
        const auto joined = std::make_shared<const LzwStrips>(strips.strips);
        picture.coded = CodedSamples{
            CodedSamples::Filter::lzw,
            strips.differenced,
            {},
            [joined, files = strips.files](const std::function<void(QByteArrayView)>& piece) { joined->write(piece); }};
    } else {
        // Uncompressed strips taken in order are exactly the samples, top row first, since
        // readStrips checked the size of each.
        for (const QByteArrayView strip : strips.strips) picture.samples.append(strip);
        picture.compress();
    }
    // An LZW picture passes with empty samples because coded is set, but a TIFF without a CMYK ICC
    // profile still fails here.
    if (!picture.isValid()) throw PlatformError(QStringLiteral("inconsistent CMYK picture"));
    return picture;
}

}  // namespace CmykTiff

}  // namespace velmora
