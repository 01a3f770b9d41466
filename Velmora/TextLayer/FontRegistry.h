#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

namespace velmora {

// Hands font files to Qt's font database once and remembers which family and
// style each PostScript name became, so that fonts can be asked for by their
// PostScript name as the text model names them.
class FontRegistry {
public:
    struct Face {
        QString family;
        QString style;
    };

    // The registry of the process, used by AppFont.
    static FontRegistry& shared();

    // The first call registers fileNames[i] + ".ttf" found in `folder` (none
    // when the folder is missing) and returns how many were loaded; every
    // later call returns 0 without touching anything.
    int registerOnce(const std::optional<QString>& folder, const QStringList& fileNames);

    std::optional<Face> face(const QString& postScriptName) const;

    // The PostScript name (name id 6) in a font's "name" table.
    static std::optional<QString> postScriptName(const QByteArray& nameTable);

private:
    int registerAll(const std::optional<QString>& folder, const QStringList& fileNames);

    std::once_flag m_once;
    mutable std::mutex m_mutex;
    QHash<QString, Face> m_faces;
};

}  // namespace velmora
