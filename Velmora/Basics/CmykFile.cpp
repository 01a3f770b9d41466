/*
 * Decides from file headers alone whether a picture stores CMYK. The JPEG path walks segments from
 * the start marker to the first frame header and reads its component count. The TIFF path reads
 * the first directory and looks for the photometric tag. Both read forward from where isCmyk
 * leaves the device, which peeks at the magic bytes without consuming them.
 */
#include "Velmora/Basics/CmykFile.h"

#include <QIODevice>
#include <QtEndian>

namespace velmora::CmykFile {

namespace {

// The number of components in the first frame header (SOF0…SOF15 but DHT,
// JPG and DAC), walking the segments before it.
bool jpegHasFourComponents(QIODevice& file) {
    if (file.read(2) != QByteArray("\xFF\xD8", 2)) return false;
    for (;;) {
        QByteArray marker = file.read(2);
        // Fill bytes may stand before a marker.
        while (marker.size() == 2 && marker[0] == '\xFF' && marker[1] == '\xFF') marker = marker.mid(1) + file.read(1);
        if (marker.size() != 2 || marker[0] != '\xFF') return false;
        const auto code = quint8(marker[1]);
        if (code == 0xD9 || code == 0xDA) return false;  // no frame before the image data
        const QByteArray length = file.read(2);
        if (length.size() != 2) return false;
        const quint16 size = qFromBigEndian<quint16>(length.constData());
        if (size < 2) return false;
        // C4, C8 and CC lie in the frame range but are not frames.
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            const QByteArray header = file.read(6);
            // After the length come precision (1 byte), height (2) and width (2), so the sixth
            // byte is the component count.
            return header.size() == 6 && quint8(header[5]) == 4;
        }
        // The length counts its own two bytes, which have already been read.
        if (!file.seek(file.pos() + size - 2)) return false;
    }
}

bool tiffIsSeparated(QIODevice& file) {
    const QByteArray header = file.read(8);
    if (header.size() != 8) return false;
    const bool little = header.startsWith("II");
    if (!little && !header.startsWith("MM")) return false;
    const auto u16 = [&](const char* p) { return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p); };
    const auto u32 = [&](const char* p) { return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p); };
    if (u16(header.constData() + 2) != 42) return false;  // BigTIFF is left to the general reader
    if (!file.seek(u32(header.constData() + 4))) return false;
    const QByteArray count = file.read(2);
    if (count.size() != 2) return false;
    // Each entry is 12 bytes: tag, type, count and value. A short read only yields fewer whole
    // entries.
    const QByteArray entries = file.read(qint64(u16(count.constData())) * 12);
    for (qsizetype at = 0; at + 12 <= entries.size(); at += 12) {
        const char* entry = entries.constData() + at;
        constexpr quint16 photometricTag = 262, shortType = 3, separated = 5;
        // A SHORT value sits in the first two bytes of the entry's value field; a photometric tag
        // of another type is passed over.
        if (u16(entry) == photometricTag && u16(entry + 2) == shortType) return u16(entry + 8) == separated;
    }
    return false;
}

}  // namespace

bool isCmyk(QIODevice& file) {
    if (!file.seek(0)) return false;
    const QByteArray magic = file.peek(4);
    if (magic.startsWith("\xFF\xD8")) return jpegHasFourComponents(file);
    if (magic.startsWith("II*") || magic.startsWith(QByteArrayView("MM\0*", 4))) return tiffIsSeparated(file);
    return false;
}

}  // namespace velmora::CmykFile
