/*
 * Reads two things from an ICC profile's bytes: its description text and the data colour space
 * field of its 128-byte header. The description is found by scanning the tag table that follows
 * the header for the first 'desc' entry, then decoding that tag as either the version 2 ASCII form
 * or the first record of the version 4 UTF-16 form. Each offset and length taken from the profile
 * is checked with inside before anything is sliced, so a short or damaged profile gives an empty
 * result.
 */
#include "Velmora/platform/pdf/IccDescription.h"

#include <QStringDecoder>

namespace velmora::IccDescription {

namespace {

constexpr qsizetype headerSize = 128;

// Big-endian, as ICC stores its numbers; each caller has first checked that four bytes exist at
// `at`.
quint32 u32(const QByteArray& bytes, qsizetype at) {
    return (quint32(uchar(bytes[at])) << 24) | (quint32(uchar(bytes[at + 1])) << 16) |
           (quint32(uchar(bytes[at + 2])) << 8) | quint32(uchar(bytes[at + 3]));
}

// Whether [offset, offset + length) lies inside `bytes`.
bool inside(const QByteArray& bytes, quint64 offset, quint64 length) {
    // Compares by subtraction, so no sum is formed; for a 100-byte array, offset 90 with length 10
    // is inside, and length 11 is not.
    return offset <= quint64(bytes.size()) && length <= quint64(bytes.size()) - offset;
}

QString textDescription(const QByteArray& tag) {
    // 'desc', reserved, ASCII count (with its NUL), the ASCII text.
    if (tag.size() < 12) return {};
    const quint32 count = u32(tag, 8);
    // The count includes the NUL, so zero means no text; a count reaching past the tag gives none
    // either.
    if (count == 0 || !inside(tag, 12, count)) return {};
    QByteArray ascii = tag.mid(12, qsizetype(count));
    // The text stops at the first NUL, even when the count claims more bytes.
    if (const qsizetype nul = ascii.indexOf('\0'); nul >= 0) ascii.truncate(nul);
    return QString::fromLatin1(ascii);
}

QString multiLocalized(const QByteArray& tag) {
    // 'mluc', reserved, record count, record size, then records of language,
    // country, length and offset from the tag's start (UTF-16BE).
    if (tag.size() < 16) return {};
    const quint32 records = u32(tag, 8);
    const quint32 recordSize = u32(tag, 12);
    // Only the first record is read; it starts at byte 16, with its length at byte 20 and its
    // offset at byte 24.
    if (records == 0 || recordSize < 12 || !inside(tag, 16, 12)) return {};
    const quint32 length = u32(tag, 16 + 4);
    const quint32 offset = u32(tag, 16 + 8);
    if (!inside(tag, offset, length)) return {};
    QStringDecoder utf16(QStringDecoder::Utf16BE);
    // The length is rounded down to even so that no half UTF-16 unit is decoded: 11 bytes become
    // 10, which is five characters.
    return utf16(tag.mid(qsizetype(offset), qsizetype(length & ~quint32(1))));
}

}  // namespace

QString of(const QByteArray& icc) {
    if (icc.size() < headerSize + 4) return {};
    const quint32 tags = u32(icc, headerSize);
    // Table entries are 12 bytes each: signature, offset, size.
    if (!inside(icc, headerSize + 4, quint64(tags) * 12)) return {};
    for (quint32 i = 0; i < tags; ++i) {
        const qsizetype entry = headerSize + 4 + qsizetype(i) * 12;
        if (icc.mid(entry, 4) != "desc") continue;
        const quint32 offset = u32(icc, entry + 4);
        const quint32 size = u32(icc, entry + 8);
        // The first 'desc' entry decides: a bad range ends the search instead of looking for
        // another.
        if (!inside(icc, offset, size)) return {};
        const QByteArray tag = icc.mid(qsizetype(offset), qsizetype(size));
        const QByteArray type = tag.left(4);
        QString text;
        if (type == "desc")
            text = textDescription(tag);
        else if (type == "mluc")
            text = multiLocalized(tag);
        // A tag of any other type gives empty text; stray NULs are removed before trimming.
        return text.remove(QChar(0)).trimmed();
    }
    return {};
}

QByteArray colourSpace(const QByteArray& icc) { return icc.size() < headerSize ? QByteArray() : icc.mid(16, 4); }

}  // namespace velmora::IccDescription
