#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/pdf/CmykTiff.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <vector>

using namespace velmora;

namespace {

QByteArray cmykProfile() {
    QFile file(QStringLiteral("/usr/share/color/icc/ghostscript/ps_cmyk.icc"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TiffLayout {
    uint16_t photometric = PHOTOMETRIC_SEPARATED;
    uint16_t samples = 4;
    uint16_t bits = 8;
    uint16_t compression = COMPRESSION_LZW;
    bool withProfile = true;
};

// Writes a width × height picture whose sample i of pixel p is (p * 4 + i) % 251.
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
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(7));
    if (layout.withProfile) TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    const int rowBytes = width * layout.samples * layout.bits / 8;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        for (int i = 0; i < rowBytes; ++i) row[size_t(i)] = uint8_t((y * rowBytes + i) % 251);
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return ok;
}

}  // namespace

TEST(CmykTiff, ReadsSamplesAndProfileUnchanged) {
    QTemporaryDir dir;
    const QByteArray profile = cmykProfile();
    ASSERT_FALSE(profile.isEmpty());
    const QString path = dir.filePath("photo.tif");
    ASSERT_TRUE(writeTiff(path, 33, 20, {}, profile));

    const CmykPicture picture = CmykTiff::read(path);
    EXPECT_EQ(picture.width, 33);
    EXPECT_EQ(picture.height, 20);
    EXPECT_EQ(picture.iccProfile, profile);
    ASSERT_EQ(picture.samples.size(), 33 * 20 * 4);
    for (qsizetype i = 0; i < picture.samples.size(); ++i) ASSERT_EQ(uchar(picture.samples[i]), i % 251) << i;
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".tif");
        ASSERT_TRUE(writeTiff(path, 8, 8, c.layout, profile));
        EXPECT_THROW(CmykTiff::read(path), PlatformError);
    }

    EXPECT_THROW(CmykTiff::read(dir.filePath("missing.tif")), PlatformError);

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
            CmykTiff::read(path);
            ADD_FAILURE() << "read a broken file";
        } catch (const PlatformError& error) {
            EXPECT_TRUE(error.description().startsWith(path)) << error.description().toStdString();
        }
    }
}
