/*
 * Finds the EXIF orientation of a picture file according to its container. Each extractor walks
 * its format's chunks or segments from the start and returns the EXIF bytes, or nothing on any
 * surprise. ofExif then reads the orientation tag from the block's first directory, so every
 * failure ends in the default of 1. applied turns the stored image into the upright one for
 * orientations 2 to 8.
 */
#include "Velmora/Basics/ExifOrientation.h"

#include <QIODevice>
#include <QTransform>
#include <QtEndian>
#include <cstring>

namespace velmora::ExifOrientation {

namespace {

// Metadata beyond this is not an orientation worth reading; it also bounds
// what a damaged length can make us allocate.
constexpr qint64 maxExifBytes = 1 << 20;

constexpr quint16 orientationTag = 0x0112;

QByteArray pngExif(QIODevice& file) {
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // The eight-byte signature comes first; anything else is not a PNG.
    if (file.read(8) != QByteArray(signature, 8)) return {};
    for (;;) {
        const QByteArray header = file.read(8);
        if (header.size() != 8) return {};
        // Each chunk is a big-endian data length, a four-letter type, the data and a four-byte
        // CRC, which the seek below skips as well.
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4, 4);
        if (type == "eXIf") return length <= maxExifBytes ? file.read(length) : QByteArray();
        // Metadata that matters comes before the pixels.
        if (type == "IDAT" || type == "IEND") return {};
        if (!file.seek(file.pos() + qint64(length) + 4)) return {};
    }
}

QByteArray webpExif(QIODevice& file) {
    const QByteArray header = file.read(12);
    // The RIFF header holds the tag, a file size that is not used here, and the WEBP form type.
    if (header.size() != 12 || !header.startsWith("RIFF") || header.mid(8, 4) != "WEBP") return {};
    for (;;) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() != 8) return {};
        // Chunk sizes are little-endian and do not include the eight-byte chunk header.
        const quint32 length = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("EXIF")) return length <= maxExifBytes ? file.read(length) : QByteArray();
        // Chunks are padded to an even length.
        if (!file.seek(file.pos() + qint64(length) + (length & 1))) return {};
    }
}

// The APP1 "Exif" segment's payload, which comes before the image data.
QByteArray jpegExif(QIODevice& file) {
    if (file.read(2) != QByteArray("\xFF\xD8", 2)) return {};
    for (;;) {
        const QByteArray header = file.read(4);
        // Marker and length are read together; the payload follows them.
        if (header.size() != 4 || header[0] != '\xFF') return {};
        const auto code = quint8(header[1]);
        if (code == 0xDA || code == 0xD9) return {};
        const quint16 length = qFromBigEndian<quint16>(header.constData() + 2);
        if (length < 2) return {};
        // Peeking leaves the Exif prefix in the returned bytes, and ofExif strips it. The length
        // counts its own two bytes.
        if (code == 0xE1 && file.peek(6) == QByteArray("Exif\0\0", 6)) return file.read(length - 2);
        if (!file.seek(file.pos() + length - 2)) return {};
    }
}

// A TIFF file is itself an EXIF-shaped block; only its header and first
// directory are read, wherever in the file that lies.
QByteArray tiffDirectory(QIODevice& file) {
    QByteArray header = file.read(8);
    if (header.size() != 8 || !(header.startsWith("II") || header.startsWith("MM"))) return {};
    const bool little = header.startsWith("II");
    const quint32 offset =
        little ? qFromLittleEndian<quint32>(header.constData() + 4) : qFromBigEndian<quint32>(header.constData() + 4);
    // The first directory's offset, read in the file's byte order.
    if (!file.seek(offset)) return {};
    const QByteArray count = file.read(2);
    if (count.size() != 2) return {};
    const quint16 entries =
        little ? qFromLittleEndian<quint16>(count.constData()) : qFromBigEndian<quint16>(count.constData());
    // The directory moved right behind the header.
    const char moved[4] = {little ? '\x08' : '\0', '\0', '\0', little ? '\0' : '\x08'};
    // Writes offset 8 in the file's byte order, since the directory now follows the header
    // directly. Values stored outside the entries are not copied; the inline orientation value
    // does not need them.
    header.replace(4, 4, QByteArray(moved, 4));
    return header + count + file.read(qint64(entries) * 12);
}

}  // namespace

int ofContainer(QIODevice& file) {
    if (!file.seek(0)) return 1;
    const QByteArray magic = file.peek(4);
    const QByteArray exif = magic.startsWith("\x89PNG")    ? pngExif(file)
                            : magic.startsWith("RIFF")     ? webpExif(file)
                            : magic.startsWith("\xFF\xD8") ? jpegExif(file)
                            : magic.startsWith("II*") || magic.startsWith(QByteArrayView("MM\0*", 4))
                                ? tiffDirectory(file)
                                : QByteArray();
    return ofExif(exif);
}

int ofExif(QByteArrayView exif) {
    // The JPEG segment keeps this prefix, and the TIFF header follows it.
    if (exif.startsWith(QByteArrayView("Exif\0\0", 6))) exif = exif.sliced(6);
    if (exif.size() < 8) return 1;
    const bool little = exif.startsWith("II");
    if (!little && !exif.startsWith("MM")) return 1;
    const auto u16 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint16>(exif.data() + at) : qFromBigEndian<quint16>(exif.data() + at);
    };
    const auto u32 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint32>(exif.data() + at) : qFromBigEndian<quint32>(exif.data() + at);
    };
    if (u16(2) != 42) return 1;
    const quint32 ifd = u32(4);
    // The directory and its two-byte count must lie inside the block.
    if (ifd > quint32(exif.size()) || exif.size() - qsizetype(ifd) < 2) return 1;
    const quint16 count = u16(ifd);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entry = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        // Each entry is bounds-checked before it is read: a directory at 8 with 3 entries needs at
        // least 8 + 2 + 36 = 46 bytes.
        if (entry + 12 > exif.size()) return 1;
        // A SHORT value sits left-aligned in the entry's value field.
        if (u16(entry) == orientationTag && u16(entry + 2) == 3) {
            const int value = u16(entry + 8);
            // Values outside 1 to 8 fall back to upright.
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

QImage applied(const QImage& stored, int orientation) {
    const auto turned = [](const QImage& image, int degrees) {
        return image.transformed(QTransform().rotate(degrees));
    };
    switch (orientation) {
        // Orientations 2 and 4 only mirror; 3, 6 and 8 only turn, with QTransform's positive
        // angles turning clockwise on screen; 5 and 7 mirror left to right and then turn.
        case 2: return stored.mirrored(true, false);
        case 3: return turned(stored, 180);
        case 4: return stored.mirrored(false, true);
        case 5: return turned(stored.mirrored(true, false), 270);
        case 6: return turned(stored, 90);
        case 7: return turned(stored.mirrored(true, false), 90);
        case 8: return turned(stored, 270);
        default: return stored;
    }
}

}  // namespace velmora::ExifOrientation
