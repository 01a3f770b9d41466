#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/pdf/CmykTiff.h"
#include "Velmora/platform/pdf/LzwStrips.h"
#include "Velmora/platform/pdf/PdfDocument.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <random>
#include <vector>

using namespace velmora;

namespace {

QByteArray cmykProfile() {
    QFile file(QStringLiteral("/usr/share/color/icc/ghostscript/ps_cmyk.icc"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

enum class Content { pattern, noise };

struct TiffLayout {
    uint16_t photometric = PHOTOMETRIC_SEPARATED;
    uint16_t samples = 4;
    uint16_t bits = 8;
    uint16_t compression = COMPRESSION_LZW;
    bool withProfile = true;
    uint16_t predictor = PREDICTOR_NONE;
    uint32_t rowsPerStrip = 7;
    Content content = Content::pattern;
};

// The samples writeTiff stores: a pattern (sample i of pixel p is
// (p * 4 + i) % 251), or noise that fills LZW's table over and over.
QByteArray samplesFor(int width, int height, const TiffLayout& layout) {
    QByteArray samples(qsizetype(width) * height * layout.samples * layout.bits / 8, Qt::Uninitialized);
    std::mt19937 noise(7);
    for (qsizetype i = 0; i < samples.size(); ++i)
        samples[i] = char(layout.content == Content::noise ? noise() >> 24 : i % 251);
    return samples;
}

bool writeTiff(const QString& path, int width, int height, const TiffLayout& layout, const QByteArray& profile) {
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff) return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    if (layout.predictor != PREDICTOR_NONE) TIFFSetField(tiff, TIFFTAG_PREDICTOR, layout.predictor);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
    if (layout.withProfile) TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    const QByteArray samples = samplesFor(width, height, layout);
    const qsizetype rowBytes = samples.size() / height;
    std::vector<char> row(static_cast<size_t>(rowBytes));
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        std::copy_n(samples.constData() + y * rowBytes, rowBytes, row.data());  // libtiff differences in place
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return ok;
}

int runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The samples of a picture as a PDF reader decodes them from the page
// background (poppler's pdfimages, then ImageMagick for the raw samples).
QByteArray decodedByAPdfReader(const CmykPicture& picture, const QTemporaryDir& dir) {
    const QString pdfPath = dir.filePath("page.pdf");
    {
        PdfDocument pdf(pdfPath);
        pdf.beginPage(QSizeF(100, 100));
        pdf.setBackground(picture);
        pdf.finish();
    }
    if (runTool("pdfimages", {"-tiff", pdfPath, dir.filePath("image")}) != 0) return {};
    const QString raw = dir.filePath("image.cmyk");
    if (runTool("convert", {dir.filePath("image-000.tif"), "-depth", "8", "cmyk:" + raw}) != 0) return {};
    QFile file(raw);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The strips reach the page as the TIFF coded them (LZW strips joined into
// one stream, with or without differencing), and a PDF reader gets every
// sample back: strips of one row, of several, one strip for the whole
// picture, and noise that makes the coder start its table afresh inside a
// strip and leave strips at every code width.
TEST(CmykTiff, StripsReachAPdfReaderSampleForSample) {
    const QByteArray profile = cmykProfile();
    ASSERT_FALSE(profile.isEmpty());
    const struct {
        const char* name;
        int width, height;
        TiffLayout layout;
        bool lzw;
    } cases[] = {
        {"uncompressed", 33, 20, {.compression = COMPRESSION_NONE}, false},
        {"LZW", 33, 20, {}, true},
        {"LZW after differencing", 33, 20, {.predictor = PREDICTOR_HORIZONTAL}, true},
        {"one row per strip", 5, 9, {.predictor = PREDICTOR_HORIZONTAL, .rowsPerStrip = 1}, true},
        {"one strip", 40, 30, {.predictor = PREDICTOR_HORIZONTAL, .rowsPerStrip = 30}, true},
        {"noise", 301, 97, {.rowsPerStrip = 13, .content = Content::noise}, true},
        {"noise in short strips", 57, 61, {.rowsPerStrip = 3, .content = Content::noise}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("picture.tif");
        ASSERT_TRUE(writeTiff(path, c.width, c.height, c.layout, profile));

        const CmykStrips strips = CmykTiff::readStrips(path);
        EXPECT_EQ(strips.width, c.width);
        EXPECT_EQ(strips.height, c.height);
        EXPECT_EQ(strips.lzw, c.lzw);
        EXPECT_EQ(strips.differenced, c.layout.predictor == PREDICTOR_HORIZONTAL);
        EXPECT_EQ(strips.strips.size(), (c.height + int(c.layout.rowsPerStrip) - 1) / int(c.layout.rowsPerStrip));
        EXPECT_EQ(strips.iccProfile, profile);

        const CmykPicture picture = CmykTiff::picture(strips);
        EXPECT_TRUE(picture.isValid());
        EXPECT_EQ(picture.coded.filter, c.lzw ? CodedSamples::Filter::lzw : CodedSamples::Filter::flate);
        EXPECT_TRUE(decodedByAPdfReader(picture, dir) == samplesFor(c.width, c.height, c.layout));
    }
}

TEST(CmykTiff, AnythingElseCannotBeOpened) {
    QTemporaryDir dir;
    const QByteArray profile = cmykProfile();
    const struct {
        const char* name;
        TiffLayout layout;
    } cases[] = {
        {"RGB", {PHOTOMETRIC_RGB, 3, 8, COMPRESSION_NONE, false}},
        {"16-bit CMYK", {PHOTOMETRIC_SEPARATED, 4, 16, COMPRESSION_NONE, true}},
        {"CMYK without a profile", {PHOTOMETRIC_SEPARATED, 4, 8, COMPRESSION_NONE, false}},
        {"CMYK compressed otherwise", {PHOTOMETRIC_SEPARATED, 4, 8, COMPRESSION_ADOBE_DEFLATE, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".tif");
        ASSERT_TRUE(writeTiff(path, 8, 8, c.layout, profile));
        EXPECT_THROW(CmykTiff::picture(CmykTiff::readStrips(path)), PlatformError);
    }

    EXPECT_THROW(CmykTiff::readStrips(dir.filePath("missing.tif")), PlatformError);

    // A good file cut short, and a file that is not a TIFF at all.
    const QString good = dir.filePath("good.tif");
    ASSERT_TRUE(writeTiff(good, 64, 64, {PHOTOMETRIC_SEPARATED, 4, 8, COMPRESSION_NONE, true}, profile));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const QByteArray& broken : {bytes.left(bytes.size() / 2), QByteArray("II*\0garbage", 11)}) {
        const QString path = dir.filePath("broken.tif");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(broken);
        out.close();
        try {
            CmykTiff::readStrips(path);
            ADD_FAILURE() << "read a broken file";
        } catch (const PlatformError& error) {
            EXPECT_TRUE(error.description().startsWith(path)) << error.description().toStdString();
        }
    }
}

// Strips that are not LZW data are refused rather than passed on to a reader.
TEST(LzwStrips, DamagedStripsAreRefused) {
    const QByteArray startsWithAString("\xff\xff\xff\xff", 4);  // a first code above 255
    const QByteArray unknownCode("\x80\x10\x65\x80", 4);        // clear, 'A', then 300 before 258 is known
    for (const QByteArray& strip : {startsWithAString, unknownCode}) {
        EXPECT_THROW(LzwStrips({QByteArrayView(strip)}), PlatformError);
    }
}
