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
    if (file.read(8) != QByteArray(signature, 8)) return {};
    for (;;) {
        const QByteArray header = file.read(8);
        if (header.size() != 8) return {};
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
    if (header.size() != 12 || !header.startsWith("RIFF") || header.mid(8, 4) != "WEBP") return {};
    for (;;) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() != 8) return {};
        const quint32 length = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("EXIF")) return length <= maxExifBytes ? file.read(length) : QByteArray();
        // Chunks are padded to an even length.
        if (!file.seek(file.pos() + qint64(length) + (length & 1))) return {};
    }
}

}  // namespace

int ofContainer(QIODevice& file) {
    if (!file.seek(0)) return 1;
    const QByteArray magic = file.peek(4);
    const QByteArray exif = magic.startsWith("\x89PNG") ? pngExif(file)
                            : magic.startsWith("RIFF")  ? webpExif(file)
                                                        : QByteArray();
    return ofExif(exif);
}

int ofExif(QByteArrayView exif) {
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
    if (ifd > quint32(exif.size()) || exif.size() - qsizetype(ifd) < 2) return 1;
    const quint16 count = u16(ifd);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entry = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        if (entry + 12 > exif.size()) return 1;
        // A SHORT value sits left-aligned in the entry's value field.
        if (u16(entry) == orientationTag && u16(entry + 2) == 3) {
            const int value = u16(entry + 8);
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
