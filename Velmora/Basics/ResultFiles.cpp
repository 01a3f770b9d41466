/*
 * Picks a result folder and a base name fitted to the file system's limits, stages each output
 * under a hidden path, then moves every staged file together onto the first counter-numbered name
 * free for all extensions. The constructor fixes folder, base and extensions; staging and adopt
 * fill m_staged; place consumes the written entries; the destructor removes whatever is still
 * staged. Placing goes through ResultFile::placeWithoutReplacing, so a name taken in the meantime
 * shows up as EEXIST and the next counter is tried.
 */
#include "Velmora/Basics/ResultFiles.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/platform/ResultFile.h"
#include "Velmora/platform/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unistd.h>

namespace velmora {

namespace {

// Room kept in every name for the counter: " 999999".
constexpr qsizetype counterBytes = 7;
// A staging name: ".velmora-" and 16 hex digits, then "." and the extension,
// and a writer's own temporary beside it adds ".XXXXXX".
constexpr qsizetype stagingBytes = 9 + 16 + 1 + 7;
// Counters beyond this mean something else answers "taken" for every name.
constexpr qint64 lastCounter = 1'000'000;

// Counts bytes in the file system's encoding, the unit that NAME_MAX and PATH_MAX use.
qsizetype bytes(const QString& text) { return QFile::encodeName(text).size(); }

// The name without its last extension, as a file manager shows it: a leading
// dot belongs to the name (".png" has no extension).
QString nameWithoutExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "photo.tar.gz" gives "photo.tar"; dot > 0 keeps ".png" whole.
    return dot > 0 ? fileName.left(dot) : fileName;
}

// At most `budget` bytes of `stem`, cut between characters.
QString fitted(const QString& stem, qsizetype budget) {
    const QByteArray utf8 = QFile::encodeName(stem);
    if (utf8.size() <= budget) return stem;
    qsizetype cut = std::max<qsizetype>(budget, 0);
    while (cut > 0 && (uchar(utf8[cut]) & 0xC0) == 0x80) --cut;
    return QFile::decodeName(utf8.left(cut));
}

qsizetype nameMax(const QString& folder) {
    const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    // pathconf returns -1 on error or when there is no limit; the compile-time NAME_MAX applies
    // then.
    return max > 0 ? qsizetype(max) : qsizetype(NAME_MAX);
}

// The first name has no counter: "base", "base 2", "base 3".
QString numbered(const QString& base, qint64 n) { return n == 1 ? base : base + QLatin1Char(' ') + QString::number(n); }

bool isFree(const QDir& folder, const QString& name, const QStringList& extensions) {
    for (const QString& ext : extensions) {
        const QFileInfo file(folder.filePath(name + QLatin1Char('.') + ext));
        // isSymLink catches a dangling link, which exists() misses because it follows the link.
        if (file.exists() || file.isSymLink()) return false;
    }
    return true;
}

}  // namespace

ResultFiles::ResultFiles(const QString& source, const QString& suffix, const QString& ext,
                         const QStringList& companions)
    : m_folder(ImageFile::resultFolder(source)), m_extensions(QStringList{ext} + companions) {
    qsizetype longestExt = 0;
    for (const QString& e : m_extensions) longestExt = std::max(longestExt, bytes(e));
    // Worst-case bytes after the stem: the suffix, " 999999", the dot and the longest extension.
    const qsizetype tail = bytes(suffix) + counterBytes + 1 + longestExt;
    const qsizetype folderBytes = bytes(m_folder) + 1;
    const qsizetype pathMax = PATH_MAX - 1;
    const qsizetype names = nameMax(m_folder);
    // Example: with NAME_MAX 255, a 10-byte suffix and "tiff" the tail is 10 + 7 + 1 + 4 = 22, so
    // at most 233 stem bytes remain, fewer under a long folder path.
    const QString stem = fitted(nameWithoutExtension(QFileInfo(source).fileName()),
                                std::min(names - tail, pathMax - folderBytes - tail));
    // Staging names must fit both limits as well, or no job could write anything.
    if (stem.isEmpty() || stagingBytes + longestExt > names || folderBytes + stagingBytes + longestExt > pathMax)
        throw AppError::cannotSave();
    m_base = stem + suffix;
}

ResultFiles::~ResultFiles() {
    // Only entries that place() did not take are still listed, so placed results survive.
    for (const Staged& staged : m_staged) QFile::remove(staged.path);
}

QString ResultFiles::firstFree() const {
    const QDir dir(m_folder);
    qint64 n = 1;
    while (!isFree(dir, numbered(m_base, n), m_extensions)) ++n;
    return dir.filePath(numbered(m_base, n) + QLatin1Char('.') + m_extensions.first());
}

QString ResultFiles::staging(const QString& ext) {
    // One staging path per extension; later calls return the recorded one.
    for (const Staged& staged : m_staged)
        if (staged.ext == ext) return staged.path;
    const QString path = ResultFile::stagingPath(QDir(m_folder).filePath(m_base + QLatin1Char('.') + ext));
    m_staged.append({ext, path});
    return path;
}

void ResultFiles::adopt(const QString& ext, const QString& file) {
    // The error is reported against the visible name rather than the hidden path.
    if (const int error = ResultFile::moveTo(file, staging(ext)); error != 0)
        throw systemError(QDir(m_folder).filePath(m_base + QLatin1Char('.') + ext), error);
}

QStringList ResultFiles::place() {
    QList<Staged> written;
    // Ordered by m_extensions, so the result comes first; extensions never written are skipped.
    for (const QString& ext : m_extensions)
        for (const Staged& staged : m_staged)
            if (staged.ext == ext && QFileInfo::exists(staged.path)) written.append(staged);
    const QDir dir(m_folder);
    if (written.isEmpty()) throw systemError(dir.filePath(m_base + QLatin1Char('.') + m_extensions.first()), ENOENT);

    for (qint64 n = 1; n <= lastCounter; ++n) {
        const QString name = numbered(m_base, n);
        // Every extension must be free, written or not, so the result and its companions share one
        // number.
        if (!isFree(dir, name, m_extensions)) continue;
        QStringList placed;
        int error = 0;
        for (const Staged& staged : written) {
            const QString target = dir.filePath(name + QLatin1Char('.') + staged.ext);
            error = ResultFile::placeWithoutReplacing(staged.path, target);
            if (error != 0) {
                // Another program took a name since it was looked at: the
                // ones placed go back, and all move on to the next number.
                for (qsizetype i = 0; i < placed.size(); ++i)
                    ResultFile::placeWithoutReplacing(placed[i], written[i].path);
                // Files already placed have been moved back before either outcome: EEXIST tries
                // the next number, any other error ends the call.
                if (error != EEXIST) throw systemError(target, error);
                break;
            }
            placed.append(target);
        }
        if (error != 0) continue;
        // Placed entries leave m_staged so the destructor does not delete them; unwritten ones
        // stay and are removed later.
        m_staged.removeIf([&](const Staged& staged) {
            return std::any_of(written.begin(), written.end(), [&](const Staged& w) { return w.path == staged.path; });
        });
        return placed;
    }
    // All lastCounter names were taken.
    throw systemError(dir.filePath(m_base + QLatin1Char('.') + m_extensions.first()), EEXIST);
}

}  // namespace velmora
