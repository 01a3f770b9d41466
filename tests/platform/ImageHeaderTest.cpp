/*
 * Checks that ImageHeader::read reports format, size, channel count, sample depth and CMYK flag
 * for whole PNG, JPEG and TIFF files, and gives nothing for files that are cut short, not images,
 * or missing. Every fixture is written into a temporary directory first. Qt writes the plain RGB
 * and RGBA files, and the ImageMagick convert command, which must be on the path, writes the CMYK,
 * 16-bit and large ones. A table then pairs each file name with its expected header, or with
 * nullopt where reading must fail, and one loop checks them all.
 */
#include "Velmora/platform/ImageHeader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace velmora;

namespace {

// Headers of whole files are read as they are; a file that stops short, or
// is something else, has none.
TEST(ImageHeader, ReadsWholeFilesAndRefusesCutOrForeignOnes) {
    QTemporaryDir dir;
    // Every fixture, and the missing.png case, resolve inside the one temporary directory, so
    // nothing outlives the test.
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    ASSERT_TRUE(QImage(7, 5, QImage::Format_RGBA8888).save(path("rgba.png"), "PNG"));
    ASSERT_TRUE(QImage(7, 5, QImage::Format_RGB888).save(path("rgb.png"), "PNG"));
    ASSERT_TRUE(QImage(7, 5, QImage::Format_RGB888).save(path("rgb.jpg"), "JPEG"));
    // QProcess::execute returns the program's exit code, so a missing convert or a failed
    // conversion gives a non-zero result and stops the test at its ASSERT.
    const auto magick = [](const QStringList& arguments) {
        return QProcess::execute(QStringLiteral("convert"), arguments) == 0;
    };
    ASSERT_TRUE(magick({"-size", "7x5", "xc:white", "-colorspace", "CMYK", "-depth", "8", path("cmyk.tif")}));
    ASSERT_TRUE(magick({"-size", "7x5", "xc:white", "-colorspace", "CMYK", "-depth", "8", path("cmyk.jpg")}));
    ASSERT_TRUE(magick({"-size", "7x5", "xc:white", "-depth", "16", "-type", "TrueColor", path("rgb16.tif")}));
    ASSERT_TRUE(magick(
        {"-size", "300x200", "plasma:", "-colorspace", "CMYK", "-depth", "8", "-compress", "none", path("big.tif")}));
    ASSERT_TRUE(magick({"-size", "300x200", "plasma:", path("big.png")}));
    ASSERT_TRUE(magick({"-size", "300x200", "plasma:", path("big.jpg")}));
    // Each cut copy keeps the first two thirds of its source, rounded down by integer division. A
    // 3000-byte file gives a 2000-byte copy, whose start is intact but whose end is gone.
    for (const char* name : {"big.tif", "big.png", "big.jpg"}) {
        QFile whole(path(name));
        QFile cut(path(name) + QStringLiteral(".cut"));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
        cut.write(whole.read(whole.size() * 2 / 3));
    }
    QFile text(path("text.tif"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The explicit length of 15 writes the embedded zero byte as well, which a plain C string
    // would stop at. The file is named .tif but is no real image.
    text.write(QByteArray("II*\0 not really", 15));
    text.close();

    using F = ImageHeader::Format;
    struct Case {
        const char* file;
        std::optional<ImageHeader> expected;
    };
    // Channels are four for both RGBA and CMYK, so the last flag alone tells those two apart.
    // Depth is counted per sample: 16 for rgb16.tif, not 48 per pixel.
    const Case cases[] = {
        {"rgba.png", ImageHeader{F::png, 7, 5, 4, 8, false}},
        {"rgb.png", ImageHeader{F::png, 7, 5, 3, 8, false}},
        {"rgb.jpg", ImageHeader{F::jpeg, 7, 5, 3, 8, false}},
        {"cmyk.tif", ImageHeader{F::tiff, 7, 5, 4, 8, true}},
        {"cmyk.jpg", ImageHeader{F::jpeg, 7, 5, 4, 8, true}},
        {"rgb16.tif", ImageHeader{F::tiff, 7, 5, 3, 16, false}},
        {"big.tif", ImageHeader{F::tiff, 300, 200, 4, 8, true}},
        {"big.tif.cut", std::nullopt},
        {"big.png.cut", std::nullopt},
        {"big.jpg.cut", std::nullopt},
        {"text.tif", std::nullopt},
        {"missing.png", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ImageHeader> header = ImageHeader::read(path(c.file));
        // An ASSERT here, not an EXPECT, stops the loop before c.expected is dereferenced when a
        // file wrongly gives a header that the table has as nullopt.
        ASSERT_EQ(header.has_value(), c.expected.has_value()) << c.file;
        if (!header) continue;
        EXPECT_EQ(header->format, c.expected->format) << c.file;
        EXPECT_EQ(header->width, c.expected->width) << c.file;
        EXPECT_EQ(header->height, c.expected->height) << c.file;
        EXPECT_EQ(header->channels, c.expected->channels) << c.file;
        EXPECT_EQ(header->bitsPerSample, c.expected->bitsPerSample) << c.file;
        EXPECT_EQ(header->cmyk, c.expected->cmyk) << c.file;
    }
}

}  // namespace
