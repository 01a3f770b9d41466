/*
 * Loads font files into Qt's application font database the first time registerOnce is called, and
 * records under each file's PostScript name the family and style Qt reports for it. The PostScript
 * name is read straight from the bytes of the font's "name" table. face lookups and registration
 * share the map under a mutex.
 */
#include "Velmora/TextLayer/FontRegistry.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QRawFont>

namespace velmora {

namespace {

// Big-endian 16-bit read; the caller must keep at + 1 inside bytes.
quint16 be16(const QByteArray& bytes, qsizetype at) { return quint16((uchar(bytes[at]) << 8) | uchar(bytes[at + 1])); }

}  // namespace

FontRegistry& FontRegistry::shared() {
    static FontRegistry registry;
    return registry;
}

int FontRegistry::registerOnce(const std::optional<QString>& folder, const QStringList& fileNames) {
    int loaded = 0;
    // Only the first call's lambda runs and sets loaded; every later call returns 0.
    std::call_once(m_once, [&] { loaded = registerAll(folder, fileNames); });
    return loaded;
}

int FontRegistry::registerAll(const std::optional<QString>& folder, const QStringList& fileNames) {
    if (!folder) return 0;
    int loaded = 0;
    for (const QString& name : fileNames) {
        const QString path = QDir(*folder).filePath(name + QStringLiteral(".ttf"));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray data = file.readAll();
        // Any failed step skips the file: it cannot be opened, Qt rejects it, it is not a valid
        // raw font, or it has no PostScript name.
        if (QFontDatabase::addApplicationFontFromData(data) < 0) continue;
        const QRawFont raw(data, 12);
        if (!raw.isValid()) continue;
        const auto psName = postScriptName(raw.fontTable("name"));
        if (!psName) continue;
        // Locked per insert because face may be called from other threads while this runs.
        std::lock_guard lock(m_mutex);
        m_faces.insert(*psName, Face{raw.familyName(), raw.styleName()});
        ++loaded;
    }
    return loaded;
}

std::optional<FontRegistry::Face> FontRegistry::face(const QString& postScriptName) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_faces.constFind(postScriptName);
    if (it == m_faces.constEnd()) return std::nullopt;
    return *it;
}

std::optional<QString> FontRegistry::postScriptName(const QByteArray& table) {
    // format, count, stringOffset, then 12-byte records.
    if (table.size() < 6) return std::nullopt;
    const qsizetype count = be16(table, 2);
    const qsizetype stringsAt = be16(table, 4);
    std::optional<QString> macName;
    for (qsizetype i = 0; i < count; ++i) {
        // Record i starts at 6 + 12i, e.g. i = 2 at byte 30; its name id sits 6 bytes in, its
        // length 8 and its string offset 10.
        const qsizetype record = 6 + i * 12;
        if (record + 12 > table.size()) break;
        const quint16 platform = be16(table, record);
        const quint16 encoding = be16(table, record + 2);
        const quint16 nameId = be16(table, record + 6);
        const qsizetype length = be16(table, record + 8);
        const qsizetype offset = stringsAt + be16(table, record + 10);
        if (nameId != 6 || length == 0 || offset + length > table.size()) continue;
        const QByteArray bytes = table.mid(offset, length);
        // A Windows or Unicode entry is UTF-16 and is returned at once; a Mac Roman one is only
        // kept as the fallback returned after the loop.
        if (platform == 3 || platform == 0) {
            // UTF-16 big-endian.
            if (length % 2 != 0) continue;
            QString name;
            for (qsizetype at = 0; at < length; at += 2) name.append(QChar(be16(bytes, at)));
            return name;
        }
        if (platform == 1 && encoding == 0 && !macName) macName = QString::fromLatin1(bytes);
    }
    return macName;
}

}  // namespace velmora
