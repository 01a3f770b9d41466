#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// The files one job leaves as its result: the result itself (a print, an
// enlargement, a cut-out, an SVG) and its companions (the print's PDF).
// Each is written under a hidden name in the result folder and then placed,
// all together, under the first name at which the result and every
// companion are free: the source's name without its last extension, the
// suffix, then " 2", " 3", … A placed file never replaces another, also
// when one appears at its name while the job runs. Staged files that were
// not placed are removed on every way out.
class ResultFiles {
public:
    // Decides the folder (ImageFile::resultFolder) and the name before any
    // work: a source name too long for the file system is shortened, on a
    // character boundary, so that every name the job may give fits. Throws
    // AppError::cannotSave when the folder's path leaves no room for one.
    ResultFiles(const QString& source, const QString& suffix, const QString& ext, const QStringList& companions = {});
    ~ResultFiles();
    ResultFiles(const ResultFiles&) = delete;
    ResultFiles& operator=(const ResultFiles&) = delete;

    const QString& folder() const { return m_folder; }
    // The name before any counter: the fitted source name and the suffix.
    const QString& baseName() const { return m_base; }

    // The path the result would get if placed now.
    QString firstFree() const;

    // The hidden path in the result folder to write the file of `ext` (the
    // result's extension or a companion's) at; the same on every call.
    QString staging(const QString& ext);
    // Moves a finished file from elsewhere to the staging path of `ext`.
    // Throws PlatformError.
    void adopt(const QString& ext, const QString& file);

    // Places every staged file that was written, result first, under one
    // free name, and returns their paths in that order. Throws PlatformError
    // with the reason when a file cannot be placed (nothing is placed then).
    QStringList place();

private:
    struct Staged {
        QString ext;
        QString path;
    };

    QString m_folder;
    QString m_base;
    QStringList m_extensions;  // the result's first
    QList<Staged> m_staged;
};

}  // namespace velmora
