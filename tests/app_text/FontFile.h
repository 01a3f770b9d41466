/*
 * Finds a table by tag in a TrueType file's directory and reads from it the fields needed to
 * compare vertical metrics: ascender and descender from hhea, units per em from head.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

// Reads a table of a TrueType file straight from its bytes, to check the
// renderer's metrics against the font itself.
inline std::optional<QByteArray> trueTypeTable(const QString& path, const char tag[4]) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray font = file.readAll();
    // All fields are big-endian.
    const auto u16 = [&](qsizetype at) { return quint32((uchar(font[at]) << 8) | uchar(font[at + 1])); };
    const auto u32 = [&](qsizetype at) { return (u16(at) << 16) | u16(at + 2); };
    if (font.size() < 12) return std::nullopt;
    const qsizetype count = u16(4);
    // Records of 16 bytes (tag, checksum, offset, length) begin at byte 12; the count read at byte
    // 4 is trusted only as far as whole records fit.
    for (qsizetype i = 0; i < count && 12 + 16 * (i + 1) <= font.size(); ++i) {
        const qsizetype record = 12 + 16 * i;
        if (font.mid(record, 4) == QByteArray(tag, 4)) return font.mid(u32(record + 8), u32(record + 12));
    }
    return std::nullopt;
}

struct HorizontalHeader {
    double ascender;
    double descender;  // positive
    double unitsPerEm;
};

inline std::optional<HorizontalHeader> horizontalHeader(const QString& path) {
    const auto hhea = trueTypeTable(path, "hhea");
    const auto head = trueTypeTable(path, "head");
    // These sizes cover the highest offsets read below: 6 in hhea and 18 in head.
    if (!hhea || !head || hhea->size() < 8 || head->size() < 20) return std::nullopt;
    const auto s16 = [](const QByteArray& t, int at) { return qint16((uchar(t[at]) << 8) | uchar(t[at + 1])); };
    const auto u16 = [](const QByteArray& t, int at) { return quint16((uchar(t[at]) << 8) | uchar(t[at + 1])); };
    return HorizontalHeader{double(s16(*hhea, 4)), double(-s16(*hhea, 6)), double(u16(*head, 18))};
}
