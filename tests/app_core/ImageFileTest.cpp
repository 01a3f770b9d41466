// Loading pictures and writing PNG.
#include "TestSupport.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <zlib.h>

using namespace velmora;

namespace {

// 40 × 20 stored pixels: red top-left quarter, blue elsewhere.
QImage markedLandscape() {
    // Asymmetric, so the quarter holding red, together with the size, tells how the picture was
    // turned or mirrored.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    QPainter(&image).fillRect(QRect(0, 0, 20, 10), QColor(255, 0, 0));
    return image;
}

// A big-endian TIFF-structured EXIF block with one Orientation entry.
QByteArray exifBlock(quint16 orientation) {
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);           // big-endian, first IFD at 8
    tiff += QByteArray("\0\x01", 2);                    // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);  // Orientation, SHORT, 1
    char value[4] = {0, 0, 0, 0};
    // The SHORT value fills the first two bytes of the 4-byte value field, and the other two stay
    // zero.
    qToBigEndian<quint16>(orientation, value);
    tiff += QByteArray(value, 4);
    tiff += QByteArray(4, '\0');  // no next IFD
    return tiff;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(format == QByteArray("webp") ? 100 : 95);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // on failure the caller gets whatever bytes were written.
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// A JPEG of the picture carrying an EXIF orientation (APP1 right after SOI).
QByteArray jpegWithOrientation(const QImage& image, quint16 orientation) {
    const QByteArray jpeg = encoded(image, "jpeg");
    const QByteArray payload = QByteArray("Exif\0\0", 6) + exifBlock(orientation);
    char length[2];
    // The segment length counts its own two bytes but not the marker: payload 6 + 26 = 32 bytes
    // gives 34.
    qToBigEndian<quint16>(quint16(payload.size() + 2), length);
    const QByteArray app1 = QByteArray("\xff\xe1", 2) + QByteArray(length, 2) + payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// A PNG of the picture with an eXIf chunk after its header.
QByteArray pngWithOrientation(const QImage& image, quint16 orientation) {
    const QByteArray png = encoded(image, "png");
    const QByteArray data = exifBlock(orientation);
    QByteArray chunk(4, '\0');
    // Chunk layout: 4-byte big-endian length of the data alone, type, data, then CRC-32 over type
    // and data.
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray typed = QByteArray("eXIf") + data;
    chunk += typed;
    char crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))),
                          crc);
    chunk += QByteArray(crc, 4);
    // 8-byte signature plus IHDR's 4 length + 4 type + 13 data + 4 CRC bytes = 33.
    const qsizetype afterHeader = 8 + 25;  // signature, IHDR
    return png.left(afterHeader) + chunk + png.mid(afterHeader);
}

// An extended WebP of the picture with an EXIF chunk after its image.
QByteArray webpWithOrientation(const QImage& image, quint16 orientation) {
    // Everything after the 12-byte RIFF and WEBP header of Qt's file is kept and placed after a
    // new VP8X chunk.
    const QByteArray simple = encoded(image, "webp");
    const auto le32 = [](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        return QByteArray(b, 4);
    };
    // VP8X stores canvas sizes as 24-bit little-endian numbers.
    const auto le24 = [](quint32 v) { return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff) + char(v >> 16); };
    // VP8X holds 10 data bytes: flags 0x08 (EXIF present), three reserved bytes, then width − 1
    // and height − 1, which are 39 and 19 for the 40 × 20 picture.
    QByteArray vp8x = QByteArray("VP8X") + le32(10) + char(0x08) + QByteArray(3, '\0') +
                      le24(quint32(image.width() - 1)) + le24(quint32(image.height() - 1));
    QByteArray exif = exifBlock(orientation);
    // RIFF chunks are padded to an even size, and the stated size leaves out the pad byte; the
    // 26-byte block needs none.
    exif = QByteArray("EXIF") + le32(quint32(exif.size())) + exif + QByteArray(exif.size() & 1, '\0');
    const QByteArray body = QByteArray("WEBP") + vp8x + simple.mid(12) + exif;
    // The RIFF size counts everything after itself, starting with WEBP.
    return QByteArray("RIFF") + le32(quint32(body.size())) + body;
}

// A 24-bit BMP header claiming 100000 × 100000 pixels, without the pixels:
// it must be refused, not allocated.
QByteArray hugeBmpHeader() {
    // Fields set: file size and pixel offset 54, info header size 40, width and height 100000, one
    // plane, 24 bits; at 3 bytes a pixel the pixels would need about 30 GB.
    QByteArray bmp(54, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, bmp.data() + at); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 100000);
    put32(22, 100000);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(24, bmp.data() + 28);
    return bmp;
}

// Loose thresholds, so colours moved by lossy encoding still count.
bool isRed(const QColor& c) { return c.red() > 200 && c.blue() < 60; }
bool isBlue(const QColor& c) { return c.blue() > 200 && c.red() < 60; }

TEST(ImageFileLoadTest, OrientationIsApplied) {
    QTemporaryDir dir = scratchDir();
    const QString upright = dir.filePath("upright.jpg");
    const QString sideways = dir.filePath("sideways.jpg");
    ASSERT_TRUE(writeBytes(upright, jpegWithOrientation(markedLandscape(), 1)));
    ASSERT_TRUE(writeBytes(sideways, jpegWithOrientation(markedLandscape(), 6)));

    const QImage plain = ImageFile::load(upright);
    EXPECT_EQ(plain.size(), QSize(40, 20));
    EXPECT_TRUE(isRed(plain.pixelColor(5, 5)));

    // Orientation 6: the stored picture is turned a quarter clockwise to
    // show it, so the red corner goes to the top right.
    const QImage turned = ImageFile::load(sideways);
    EXPECT_EQ(turned.size(), QSize(20, 40));
    // (15, 5) is in the top-right quarter of the 20 × 40 result; (5, 5) and (15, 35) lie in other
    // quarters, which must stay blue.
    EXPECT_TRUE(isRed(turned.pixelColor(15, 5)));
    EXPECT_TRUE(isBlue(turned.pixelColor(5, 5)));
    EXPECT_TRUE(isBlue(turned.pixelColor(15, 35)));
}

// Qt applies a JPEG's orientation itself; PNG (eXIf) and WebP (EXIF) must
// come out the same way for every orientation.
TEST(ImageFileLoadTest, OrientationOfPngAndWebpMatchesJpeg) {
    QTemporaryDir dir = scratchDir();
    const QImage stored = markedLandscape();
    for (quint16 orientation = 1; orientation <= 8; ++orientation) {
        const QString jpeg = dir.filePath(QStringLiteral("o%1.jpg").arg(orientation));
        ASSERT_TRUE(writeBytes(jpeg, jpegWithOrientation(stored, orientation)));
        // The JPEG loaded through the same function is the reference for every orientation.
        const QImage expected = ImageFile::load(jpeg);
        const struct {
            const char* name;
            QByteArray bytes;
        } carriers[] = {{"png", pngWithOrientation(stored, orientation)},
                        {"webp", webpWithOrientation(stored, orientation)}};
        for (const auto& carrier : carriers) {
            SCOPED_TRACE(::testing::Message() << carrier.name << " orientation " << orientation);
            const QString path = dir.filePath(QStringLiteral("o%1.%2").arg(orientation).arg(carrier.name));
            ASSERT_TRUE(writeBytes(path, carrier.bytes));
            const QImage loaded = ImageFile::load(path);
            ASSERT_EQ(loaded.size(), expected.size());
            // The centre of each quarter tells where the red corner went.
            for (const QPoint at : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
                // Quarter centres: (10, 5), (30, 5), (10, 15) and (30, 15) for 40 × 20; (5, 10),
                // (15, 10), (5, 30) and (15, 30) for a turned 20 × 40.
                const QPoint p(at.x() * loaded.width() / 4, at.y() * loaded.height() / 4);
                // Only redness is compared, not exact colours, since each format encodes
                // differently.
                EXPECT_EQ(isRed(loaded.pixelColor(p)), isRed(expected.pixelColor(p))) << p.x() << "," << p.y();
            }
        }
    }
}

TEST(ImageFileLoadTest, ReadsTheCommonFormatsByContent) {
    QTemporaryDir dir = scratchDir();
    const QImage picture = markedLandscape();
    struct Row {
        const char* format;
        const char* fileName;
    };
    // misnamed.jpg holds PNG bytes, so the loader must go by content and not by the extension.
    const Row rows[] = {
        {"png", "a.png"}, {"bmp", "a.bmp"}, {"tiff", "a.tif"}, {"webp", "a.webp"}, {"png", "misnamed.jpg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fileName);
        const QString path = dir.filePath(row.fileName);
        QImageWriter writer(path, row.format);
        // Quality 100 keeps lossy formats' colours well within isRed and isBlue.
        writer.setQuality(100);
        ASSERT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
        const QImage loaded = ImageFile::load(path);
        EXPECT_EQ(loaded.size(), picture.size());
        // (2, 2) is in the red quarter and (30, 15) in the blue, both away from the edge between
        // them.
        EXPECT_TRUE(isRed(loaded.pixelColor(2, 2)));
        EXPECT_TRUE(isBlue(loaded.pixelColor(30, 15)));
    }

    // GIF, which Qt reads but cannot write: a 1 × 1 red picture.
    const QByteArray gif = QByteArray::fromHex("474946383961010001008000"
                                               "00ff000000000021f90401000000002c00000000010001000002024401003b");
    ASSERT_TRUE(writeBytes(dir.filePath("a.gif"), gif));
    const QImage loaded = ImageFile::load(dir.filePath("a.gif"));
    EXPECT_EQ(loaded.size(), QSize(1, 1));
    EXPECT_TRUE(isRed(loaded.pixelColor(0, 0)));
}

TEST(ImageFileLoadTest, KeepsTheFilesColourSpace) {
    QTemporaryDir dir = scratchDir();
    QImage p3 = markedLandscape();
    p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    // Saved by Qt with a Display P3 colour space; load must report that space unchanged.
    ASSERT_TRUE(p3.save(dir.filePath("p3.png")));
    EXPECT_EQ(ImageFile::load(dir.filePath("p3.png")).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
}

TEST(ImageFileLoadTest, UnreadableFilesAreCannotOpen) {
    QTemporaryDir dir = scratchDir();
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        markedLandscape().save(&buffer, "png");
    }
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    // Empty, text, a PNG cut after 30 bytes (partway through IHDR's CRC), an ftyp box with nothing
    // after it, and a BMP header claiming huge dimensions.
    const Row rows[] = {
        {"empty.png", {}},
        {"text.png", "this is not a picture"},
        {"header-only.png", png.left(30)},
        {"fake.heic", QByteArray("\0\0\0\x18"
                                 "ftypheic\0\0\0\0mif1heic",
                                 24)},
        {"huge.bmp", hugeBmpHeader()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(row.name);
        // An empty row may fail to be written; load must throw cannotOpen either way.
        ASSERT_TRUE(writeBytes(path, row.bytes) || row.bytes.isEmpty());
        try {
            ImageFile::load(path);
            // Reaching here means the file loaded, which fails the row.
            ADD_FAILURE() << "loaded";
        } catch (const AppError& e) {
            EXPECT_EQ(e, AppError::cannotOpen());
        }
    }
    // A missing file and a folder are refused too, checked only for the type AppError.
    EXPECT_THROW(ImageFile::load(dir.filePath("missing.png")), AppError);
    EXPECT_THROW(ImageFile::load(dir.path()), AppError);
}

// Pictures cut short or of ink are refused rather than shown wrong: a
// decoder that meets the end early fills the rest with gray and only warns,
// and CMYK needs the colour tool, which this program does not have.
TEST(ImageFileLoadTest, DamagedAndUnrenderablePicturesAreCannotOpen) {
    QTemporaryDir dir = scratchDir();
    // Noise, so that every format's data runs to the end of its file.
    QImage noise(96, 64, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            // Multiply-add sequence from a fixed seed, so every run encodes the same noise; the
            // top 24 bits of the state become RGB, with alpha forced to 255.
            state = state * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xff000000u | (state >> 8));
        }
    for (const char* format : {"jpeg", "png", "webp", "tiff", "bmp"}) {
        SCOPED_TRACE(format);
        const QByteArray whole = encoded(noise, format);
        const QString path = dir.filePath(QStringLiteral("cut.") + format);
        // Only the first half is written, so every format's data is cut short.
        ASSERT_TRUE(writeBytes(path, whole.left(whole.size() / 2)));
        EXPECT_THROW(ImageFile::load(path), AppError);
        // The whole file still opens.
        ASSERT_TRUE(writeBytes(path, whole));
        // The same bytes whole do load, so the refusal above comes from the cut.
        EXPECT_EQ(ImageFile::load(path).size(), noise.size());
    }

    // A JPEG whose data meets an end marker halfway: the file is whole, the
    // picture is not.
    const QByteArray jpeg = encoded(noise, "jpeg");
    ASSERT_TRUE(writeBytes(dir.filePath("ended.jpg"),
                           jpeg.left(jpeg.size() / 2) + QByteArray("\xff\xd9", 2) + jpeg.mid(jpeg.size() / 2)));
    EXPECT_THROW(ImageFile::load(dir.filePath("ended.jpg")), AppError);

    // A GIF whose first frame's data ends early (Qt reads GIF, cannot write it).
    const QByteArray gif = QByteArray::fromHex("474946383961010001008000"
                                               "00ff000000000021f90401000000002c00000000010001000002024401003b");
    // The 1 × 1 GIF without its last 4 bytes.
    ASSERT_TRUE(writeBytes(dir.filePath("cut.gif"), gif.left(gif.size() - 4)));
    EXPECT_THROW(ImageFile::load(dir.filePath("cut.gif")), AppError);

    // A JPEG whose frame has four components: ink, not light.
    QByteArray cmyk = encoded(noise, "jpeg");
    // FF C0 begins the baseline frame header; the component count follows 9 bytes after it (marker
    // 2, length 2, precision 1, height 2, width 2).
    const qsizetype frame = cmyk.indexOf(QByteArray("\xff\xc0", 2));
    ASSERT_GT(frame, 0);
    cmyk[frame + 9] = 4;
    ASSERT_TRUE(writeBytes(dir.filePath("ink.jpg"), cmyk));
    try {
        ImageFile::load(dir.filePath("ink.jpg"));
        ADD_FAILURE() << "a CMYK JPEG opened without the colour tool";
    } catch (const AppError& e) {
        EXPECT_EQ(e, AppError::cannotOpen());
    }
}

// Encodes a picture with libheif when this system has an encoder for it.
bool writeHeif(const QImage& picture, heif_compression_format format, const QString& path,
               heif_orientation orientation = heif_orientation_normal) {
    // Returns false without writing when this libheif has no encoder for the format, letting
    // callers skip.
    if (!heif_have_encoder_for_format(format)) return false;
    // RGB888 gives 3 packed bytes per pixel, matching the interleaved RGB plane of 8 bits added
    // below.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_encoding_options* options = nullptr;
    // Each step runs only if the ones before it succeeded.
    bool ok =
        heif_context_get_encoder_for_format(ctx, format, &encoder).code == heif_error_Ok &&
        heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code ==
            heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Copied row by row, since neither the plane's stride nor the QImage's scan line need
        // equal width × 3.
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        heif_encoder_set_lossy_quality(encoder, 95);
        options = heif_encoding_options_alloc();
        options->image_orientation = orientation;
        ok = heif_context_encode_image(ctx, image, encoder, options, nullptr).code == heif_error_Ok &&
             heif_context_write_to_file(ctx, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    // Each handle is released only if it was allocated, whether or not encoding worked.
    if (options) heif_encoding_options_free(options);
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(ctx);
    return ok;
}

TEST(ImageFileLoadTest, HeicAndAvifRoundTrip) {
    QTemporaryDir dir = scratchDir();
    // Even sizes: the encoders subsample chroma.
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    // Red fills the left half (32 of 64 columns), blue the right.
    QPainter(&picture).fillRect(QRect(0, 0, 32, 32), QColor(255, 0, 0));
    struct Row {
        const char* name;
        heif_compression_format format;
    };
    const Row rows[] = {{"a.heic", heif_compression_HEVC}, {"a.avif", heif_compression_AV1}};
    int tried = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(row.name);
        if (!writeHeif(picture, row.format, path)) continue;
        ++tried;
        const QImage loaded = ImageFile::load(path);
        EXPECT_EQ(loaded.size(), picture.size());
        // (8, 16) and (56, 16) lie in the middle of each half, away from the border that chroma
        // subsampling blurs.
        EXPECT_TRUE(isRed(loaded.pixelColor(8, 16)));
        EXPECT_TRUE(isBlue(loaded.pixelColor(56, 16)));
        // Cut in half, it is refused.
        const QByteArray whole = readBytes(path);
        ASSERT_TRUE(writeBytes(path, whole.left(whole.size() / 2)));
        EXPECT_THROW(ImageFile::load(path), AppError);
    }
    // Skipped only when neither encoder was present.
    if (tried == 0) GTEST_SKIP() << "libheif has no encoder here";
}

TEST(ImageFileLoadTest, HeicOrientationIsApplied) {
    QTemporaryDir dir = scratchDir();
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    // Red covers the top-left quarter (32 × 16) of the 64 × 32 picture.
    QPainter(&picture).fillRect(QRect(0, 0, 32, 16), QColor(255, 0, 0));
    const QString path = dir.filePath("phone.heic");
    if (!writeHeif(picture, heif_compression_HEVC, path, heif_orientation_rotate_90_cw))
        GTEST_SKIP() << "libheif has no HEVC encoder here";
    const QImage loaded = ImageFile::load(path);
    // Turned a quarter clockwise for display, the picture is 32 × 64 and red moves to x 16–31, y
    // 0–31, so (24, 8) is red and (8, 8) blue.
    EXPECT_EQ(loaded.size(), QSize(32, 64));
    EXPECT_TRUE(isRed(loaded.pixelColor(24, 8)));
    EXPECT_TRUE(isBlue(loaded.pixelColor(8, 8)));
}

std::optional<int> pngDpi(const QByteArray& png) {
    // The first pHYs bytes found are taken as the chunk type; X and Y pixels per unit follow as
    // 4-byte big-endian numbers, then one unit byte.
    const qsizetype at = png.indexOf("pHYs");
    if (at < 0) return std::nullopt;
    const quint32 x = qFromBigEndian<quint32>(png.constData() + at + 4);
    const quint32 y = qFromBigEndian<quint32>(png.constData() + at + 8);
    EXPECT_EQ(x, y);
    EXPECT_EQ(png.at(at + 12), 1);  // unit: metre
    // Pixels per metre to inches, e.g. 11811 × 0.0254 = 299.9994, rounded to 300.
    return int(std::lround(x * 0.0254));
}

TEST(ImageFileWriteTest, ResolutionOnlyWhenAsked) {
    QTemporaryDir dir = scratchDir();
    const QImage picture = markedLandscape();
    ImageFile::writePNG(picture, dir.filePath("print.png"), 300.0);
    ImageFile::writePNG(picture, dir.filePath("a1.png"), 150.0);
    // Without a dpi argument, writePNG must leave out pHYs altogether.
    ImageFile::writePNG(picture, dir.filePath("plain.png"));

    EXPECT_EQ(pngDpi(readBytes(dir.filePath("print.png"))), 300);
    EXPECT_EQ(pngDpi(readBytes(dir.filePath("a1.png"))), 150);
    EXPECT_EQ(pngDpi(readBytes(dir.filePath("plain.png"))), std::nullopt);

    const QImage back = ImageFile::load(dir.filePath("print.png"));
    EXPECT_EQ(std::lround(back.dotsPerMeterX() * 0.0254), 300);
    EXPECT_EQ(std::lround(back.dotsPerMeterY() * 0.0254), 300);
    const QImage plain = ImageFile::load(dir.filePath("plain.png"));
    EXPECT_EQ(plain.size(), picture.size());
    EXPECT_TRUE(isRed(plain.pixelColor(0, 0)));
}

TEST(ImageFileWriteTest, TransparencySurvivesAndColoursBecomeSrgb) {
    QTemporaryDir dir = scratchDir();
    QImage picture(2, 1, QImage::Format_RGBA8888_Premultiplied);
    picture.setPixelColor(0, 0, QColor(255, 0, 0, 128));
    picture.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    ImageFile::writePNG(picture, dir.filePath("cutout.png"));
    const QImage back = ImageFile::load(dir.filePath("cutout.png")).convertToFormat(QImage::Format_RGBA8888);
    // Red is allowed ±2, because a premultiplied value at alpha 128 loses precision; alpha must
    // come back exact.
    EXPECT_NEAR(back.pixelColor(0, 0).red(), 255, 2);
    EXPECT_EQ(back.pixelColor(0, 0).alpha(), 128);
    EXPECT_EQ(back.pixelColor(1, 0).alpha(), 0);

    QImage p3(1, 1, QImage::Format_RGB32);
    p3.fill(QColor(200, 100, 100));
    p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    ImageFile::writePNG(p3, dir.filePath("p3.png"));
    const QImage srgb = ImageFile::load(dir.filePath("p3.png"));
    EXPECT_EQ(srgb.colorSpace(), QColorSpace(QColorSpace::SRgb));
    // Converting to sRGB raises red above the stored 200, which shows the values were converted
    // and not just relabelled.
    EXPECT_GT(srgb.pixelColor(0, 0).red(), 205);
}

TEST(ImageFileWriteTest, FailuresAreCannotSaveAndLeaveFilesAlone) {
    QTemporaryDir dir = scratchDir();
    const QString existing = dir.filePath("existing.png");
    ASSERT_TRUE(writeBytes(existing, "keep me"));

    struct Row {
        const char* what;
        QImage image;
        QString path;
        std::optional<double> dpi;
    };
    // A missing folder, a null picture, and dpi of zero or NaN, the last three aimed at the
    // existing file.
    const Row rows[] = {
        {"missing folder", markedLandscape(), dir.filePath("no/such/folder/a.png"), std::nullopt},
        {"null picture", QImage(), existing, std::nullopt},
        {"zero dpi", markedLandscape(), existing, 0.0},
        {"NaN dpi", markedLandscape(), existing, std::nan("")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            ImageFile::writePNG(row.image, row.path, row.dpi);
            ADD_FAILURE() << "written";
        } catch (const AppError& e) {
            EXPECT_EQ(e, AppError::cannotSave());
        }
    }
    // No row may change the existing file or leave any other file, even a hidden one, in the
    // folder.
    EXPECT_EQ(readBytes(existing), "keep me");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"existing.png"});
}

}  // namespace

// Working files are stored without compression, and as RGB when nothing is
// transparent; either way, and in results, every pixel comes back as it was.
TEST(ImageFileWriteTest, BothCompressionsKeepEveryPixel) {
    QTemporaryDir dir = scratchDir();
    QImage opaque(67, 45, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x) opaque.setPixelColor(x, y, QColor(x * 3, y * 5, (x * y) % 256));
    QImage transparent = opaque;
    // One fully transparent pixel is enough to make the fast writer keep alpha.
    transparent.setPixelColor(3, 4, QColor(0, 0, 0, 0));

    const struct {
        const char* name;
        const QImage& picture;
        ImageFile::Compression compression;
        int colourType;  // PNG IHDR: 2 = RGB, 6 = RGBA
    } cases[] = {
        {"opaque, fast", opaque, ImageFile::Compression::fast, 2},
        {"transparent, fast", transparent, ImageFile::Compression::fast, 6},
        {"opaque, standard", opaque, ImageFile::Compression::standard, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString(c.name).replace(", ", "-") + ".png");
        ImageFile::writePNG(c.picture, file, 300.0, c.compression);
        const QByteArray bytes = readBytes(file);
        ASSERT_GT(bytes.size(), 26);
        // Byte 25 is IHDR's colour type: 8 signature + 4 length + 4 type + 4 width + 4 height + 1
        // bit depth = 25.
        EXPECT_EQ(int(bytes.at(25)), c.colourType);
        EXPECT_EQ(pngDpi(bytes), 300);
        const QImage back = ImageFile::load(file).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        ASSERT_EQ(back.size(), c.picture.size());
        for (int y = 0; y < back.height(); ++y)
            ASSERT_EQ(std::memcmp(back.constScanLine(y), c.picture.constScanLine(y), size_t(back.width()) * 4), 0)
                << "row " << y;
    }
}
