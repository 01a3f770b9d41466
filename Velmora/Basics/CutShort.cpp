/*
 * Measures BMP and GIF files against their own headers to find the ones that end early. The BMP
 * path computes where the pixel rows must end, and the GIF path skips colour tables, extensions
 * and sub-blocks up to the end of the first image. A file damaged in any other way returns false,
 * so the general reader reports it.
 */
#include "Velmora/Basics/CutShort.h"

#include <QIODevice>
#include <QtEndian>

namespace velmora::CutShort {

namespace {

bool bmpCutShort(QIODevice& file) {
    const QByteArray header = file.read(54);
    // A file starting with BM but shorter than a full header counts as cut short.
    if (header.size() < 54) return header.size() >= 2;
    const char* p = header.constData();
    const quint32 dataOffset = qFromLittleEndian<quint32>(p + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(p + 14);
    if (infoSize < 40) return false;  // old OS/2 headers: left to the reader
    const qint64 width = qFromLittleEndian<qint32>(p + 18);
    // A negative height marks top-down rows; only its size counts.
    const qint64 height = qAbs(qint64(qFromLittleEndian<qint32>(p + 22)));
    const quint16 bits = qFromLittleEndian<quint16>(p + 28);
    const quint32 compression = qFromLittleEndian<quint32>(p + 30);
    const quint32 imageSize = qFromLittleEndian<quint32>(p + 34);
    constexpr quint32 plain = 0, bitfields = 3, alphaBitfields = 6;
    qint64 pixelBytes = imageSize;
    if (compression == plain || compression == bitfields || compression == alphaBitfields) {
        if (width <= 0 || bits == 0) return false;
        // Rows are padded to four bytes: 3 pixels at 24 bits give (72 + 31) / 32 · 4 = 12 bytes
        // per row. Compressed data uses the header's image size instead.
        pixelBytes = (width * bits + 31) / 32 * 4 * height;
    }
    return qint64(dataOffset) + pixelBytes > file.size();
}

// Walks the blocks up to the end of the first frame's data.
bool gifCutShort(QIODevice& file) {
    const QByteArray screen = file.read(13);
    if (screen.size() < 13) return true;
    const auto skipTable = [&](quint8 flags) {
        // A table holds 2 << n entries of 3 bytes each, so n = 7 gives 768 bytes.
        return !(flags & 0x80) || file.seek(file.pos() + 3 * (qint64(2) << (flags & 7)));
    };
    const auto skipSubBlocks = [&]() {
        for (;;) {
            char size = 0;
            if (!file.getChar(&size)) return false;
            if (size == 0) return true;
            // A seek past the end can succeed, so the position is compared with the size.
            if (!file.seek(file.pos() + quint8(size)) || file.pos() > file.size()) return false;
        }
    };
    if (!skipTable(quint8(screen[10]))) return true;
    for (;;) {
        char introducer = 0;
        if (!file.getChar(&introducer)) return true;
        if (introducer == 0x3B) return false;  // trailer: no frame at all, the reader says so
        if (introducer == 0x21) {
            char label = 0;
            if (!file.getChar(&label) || !skipSubBlocks()) return true;
        } else if (introducer == 0x2C) {
            const QByteArray descriptor = file.read(9);
            char codeSize = 0;
            // The first image decides: a short descriptor, local table, code-size byte or data
            // block means the frame runs past the end.
            return descriptor.size() < 9 || !skipTable(quint8(descriptor[8])) || !file.getChar(&codeSize) ||
                   !skipSubBlocks();
        } else {
            return false;  // damaged in another way: the reader decides
        }
    }
}

}  // namespace

bool isCutShort(QIODevice& file) {
    if (!file.seek(0)) return false;
    const QByteArray magic = file.peek(6);
    if (magic.startsWith("BM")) return bmpCutShort(file);
    if (magic == "GIF87a" || magic == "GIF89a") return gifCutShort(file);
    return false;
}

}  // namespace velmora::CutShort
