/*
 * Checks PngReader::read against Qt's own PNG reader, using files built byte by byte. The Png
 * struct makes the samples, filters each row, compresses the result with zlib and wraps it in
 * chunks with correct lengths and checksums. This lets a case choose the colour type, depth,
 * interlacing, filters, how the data is split and which extra chunks appear. One test asserts that
 * supported files give the same colour space as Qt and, after conversion to sRGB, the same pixels.
 * The other asserts that other kinds of file, damaged files and images over the byte allowance
 * give a null image.
 */
#include "Velmora/platform/Bitmap.h"
#include "Velmora/platform/PngReader.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>

using namespace velmora;

namespace {

// At 2^40 bytes, the allowance never stops any image these tests build.
constexpr qint64 noLimit = qint64(1) << 40;

// A table-driven, bit-reflected CRC, whose 256-entry table is built once on the first call by the
// static initialiser. The register starts at all ones and is inverted at the end, which gives the
// checksum PNG chunks carry.
quint32 crc32(const QByteArray& bytes) {
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (const char b : bytes) c = table[(c ^ quint8(b)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// PNG stores every integer big-endian, whatever the host's byte order.
QByteArray be32(quint32 v) {
    QByteArray out(4, 0);
    qToBigEndian(v, out.data());
    return out;
}

// The length field counts only the body, and the checksum covers type plus body but not the
// length. An empty IEND is therefore 12 bytes: a zero length, the type, then the CRC of the type
// alone.
QByteArray chunk(const char* type, const QByteArray& body) {
    const QByteArray typed = QByteArray(type, 4) + body;
    return be32(quint32(body.size())) + typed + be32(crc32(typed));
}

// A PNG written by hand, so that every filter, chunk and fault can be had.
struct Png {
    int width = 37, height = 11;
    int colourType = 2;  // 2 RGB, 6 RGBA
    int depth = 8;
    int interlace = 0;
    // With -1 the row filter cycles by y % 5. Rows 0 to 4 use types 0 to 4, and with 11 rows each
    // type is used at least twice.
    int filter = -1;  // -1: every row another filter, else one for all (5 is no filter)
    int idatParts = 1;
    QList<QByteArray> beforeData = {};  // chunks between IHDR and IDAT
    bool withEnd = true;

    int channels() const { return colourType == 6 ? 4 : 3; }

    // The samples: a gradient with noise, alpha varied when there is one.
    QByteArray samples() const {
        // The fixed seed makes every call give identical samples. The damaged-file cases and the
        // allowance checks rely on building Png{} more than once and getting the same bytes.
        std::mt19937 noise(3);
        QByteArray out(qsizetype(width) * height * channels(), Qt::Uninitialized);
        // Each value stays within a byte: at most 199 from the gradient plus 39 from the noise, or
        // 238.
        for (int i = 0; i < out.size(); ++i) out[i] = char((i * 7) % 200 + int(noise() % 40));
        return out;
    }

    QByteArray bytes() const {
        const QByteArray raw = samples();
        const int bpp = channels(), rowBytes = width * bpp;
        QByteArray filtered;
        for (int y = 0; y < height; ++y) {
            const int type = filter >= 0 ? filter : y % 5;
            filtered.append(char(type));
            for (int x = 0; x < rowBytes; ++x) {
                // a is the same channel one pixel to the left, b is the byte above, and c is the
                // one above and to the left. Each counts as 0 outside the image, as PNG filtering
                // defines.
                const int a = x >= bpp ? quint8(raw[y * rowBytes + x - bpp]) : 0;
                const int b = y > 0 ? quint8(raw[(y - 1) * rowBytes + x]) : 0;
                const int c = x >= bpp && y > 0 ? quint8(raw[(y - 1) * rowBytes + x - bpp]) : 0;
                int predicted = 0;
                switch (type) {
                    case 1: predicted = a; break;
                    case 2: predicted = b; break;
                    case 3: predicted = (a + b) / 2; break;
                    case 4: {
                        // This is Paeth's predictor with p = a + b - c expanded, so pa = |b - c|
                        // and so on. Ties prefer a, then b, as the format requires.
                        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                        break;
                    }
                    default: break;
                }
                // The subtraction wraps modulo 256 through the char conversion. A raw 10 predicted
                // as 20 is stored as 246.
                filtered.append(char(quint8(raw[y * rowBytes + x]) - predicted));
            }
        }
        // qCompress puts a four-byte big-endian length before the zlib stream. IDAT must hold the
        // bare stream.
        const QByteArray zlib = qCompress(filtered).mid(4);  // Qt's length prefix off
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        // The 13-byte IHDR body holds width, height, depth, colour type, two zero bytes for
        // compression and filter method, then interlace.
        png += chunk("IHDR", be32(quint32(width)) + be32(quint32(height)) + QByteArray(1, char(depth)) +
                                 QByteArray(1, char(colourType)) + QByteArray(2, 0) + QByteArray(1, char(interlace)));
        for (const QByteArray& extra : beforeData) png += extra;
        // The size of each part is rounded up. A 100-byte stream in 3 parts gives IDAT bodies of
        // 34, 34 and 32 bytes.
        const qsizetype part = (zlib.size() + idatParts - 1) / idatParts;
        for (qsizetype at = 0; at < zlib.size(); at += part) png += chunk("IDAT", zlib.mid(at, part));
        if (withEnd) png += chunk("IEND", {});
        return png;
    }
};

// The format is named explicitly, so Qt does not guess it from the content.
QImage readWithQt(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

// gAMA holds gamma times 100000 as an integer: 0.45455 is stored as 45455.
QByteArray gama(double gamma) { return chunk("gAMA", be32(quint32(std::lround(gamma * 100000)))); }

QByteArray chrm(std::array<double, 8> v) {
    QByteArray body;
    for (double x : v) body += be32(quint32(std::lround(x * 100000)));
    return chunk("cHRM", body);
}

// The eight values are the white point, then red, green and blue, each as an x,y pair, in cHRM
// order.
const QByteArray srgbChrm = chrm({0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06});

}  // namespace

// Whatever the filters, chunks and colour chunks, the picture is the one Qt's
// reader gives: the same pixels in the application's form, the same colour
// space.
TEST(PngReader, ReadsWhatQtReads) {
    const struct {
        const char* name;
        Png png;
    } cases[] = {
        {"RGB, every filter", {}},
        {"RGBA, every filter", {.colourType = 6}},
        {"Paeth throughout", {.filter = 4}},
        {"average throughout, RGBA", {.colourType = 6, .filter = 3}},
        {"one column, one row", {.width = 1, .height = 1}},
        {"data in three chunks", {.idatParts = 3}},
        {"sRGB chunk", {.beforeData = {chunk("sRGB", QByteArray(1, 0))}}},
        {"gamma only", {.beforeData = {gama(0.45455)}}},
        {"gamma and primaries", {.beforeData = {gama(0.45455), srgbChrm}}},
        {"RGBA with gamma", {.colourType = 6, .beforeData = {gama(0.45455), srgbChrm}}},
        {"linear with wide primaries",
         {.beforeData = {gama(1.0), chrm({0.3127, 0.329, 0.708, 0.292, 0.17, 0.797, 0.131, 0.046})}}},
        {"a text chunk and a palette hint",
         {.beforeData = {chunk("tEXt", "Comment\0hi"), chunk("PLTE", QByteArray(6, 9))}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.png.bytes();
        const QImage fast = PngReader::read(bytes, noLimit);
        const QImage qt = readWithQt(bytes);
        ASSERT_FALSE(qt.isNull());
        ASSERT_FALSE(fast.isNull());
        // Colour spaces are compared only when Qt finds one. Otherwise, both results must lack
        // one.
        EXPECT_EQ(fast.colorSpace().isValid(), qt.colorSpace().isValid());
        if (qt.colorSpace().isValid()) {
            EXPECT_EQ(fast.colorSpace(), qt.colorSpace());
        }
        // Converting both to sRGB makes the pixels comparable whatever colour space each decoder
        // attached. The row compare of width * 4 bytes relies on toSrgb giving four bytes per
        // pixel.
        const QImage a = Bitmap::toSrgb(fast), b = Bitmap::toSrgb(qt);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_EQ(a.format(), b.format());
        for (int y = 0; y < a.height(); ++y)
            ASSERT_EQ(std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4), 0) << "row " << y;
    }
}

// Other kinds of PNG and damaged files are left to the general reader.
TEST(PngReader, LeavesOtherAndDamagedFilesAlone) {
    QByteArray badCrc = Png{}.bytes();
    // Byte 40 lies in the first IDAT chunk's type field. The 8 signature bytes and the 25-byte
    // IHDR chunk put that type at bytes 37 to 40, so the stored checksum no longer matches.
    badCrc[40] = char(badCrc[40] ^ 1);
    QByteArray cutShort = Png{}.bytes();
    // Chopping 30 bytes removes the 12-byte IEND chunk and the last 18 bytes of the final IDAT
    // chunk.
    cutShort.chop(30);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"16 bits", Png{.depth = 16}.bytes()},
        {"palette", Png{.colourType = 3}.bytes()},
        {"grey", Png{.colourType = 0}.bytes()},
        {"interlaced", Png{.interlace = 1}.bytes()},
        {"colour key", Png{.beforeData = {chunk("tRNS", QByteArray(6, 0))}}.bytes()},
        {"embedded profile", Png{.beforeData = {chunk("iCCP", QByteArray("p\0\0", 3))}}.bytes()},
        {"unknown critical chunk", Png{.beforeData = {chunk("ABCD", "x")}}.bytes()},
        {"no end", Png{.withEnd = false}.bytes()},
        {"unknown filter", Png{.filter = 5}.bytes()},
        {"damaged checksum", badCrc},
        {"cut short", cutShort},
        {"not a PNG", QByteArray("GIF89a and so on")},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(PngReader::read(c.bytes, noLimit).isNull());
    }
    // Pixels beyond the allowance are not decoded.
    EXPECT_TRUE(PngReader::read(Png{}.bytes(), 37 * 11 * 4 - 1).isNull());
    // The allowance is counted at four bytes per pixel, even for this RGB file: 37 * 11 * 4 = 1628
    // bytes decodes, and 1627 does not.
    EXPECT_FALSE(PngReader::read(Png{}.bytes(), 37 * 11 * 4).isNull());
}
