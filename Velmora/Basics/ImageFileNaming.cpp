// Where results and working files go.
#include "Velmora/Basics/ImageFile.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ResultFiles.h"
#include "Velmora/Basics/Texts.h"
#include "Velmora/platform/SystemErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

std::mutex overrideMutex;
std::optional<QString> directoryOverride;

// The path with symbolic links resolved. A path that does not exist (yet)
// resolves its deepest existing folder and keeps the rest.
QString resolvedPath(const QString& path) {
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QStringList rest;
    while (!info.exists() && !info.isSymLink()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath()) break;
        rest.prepend(info.fileName());
        info = QFileInfo(parent);
    }
    QString base = info.canonicalFilePath();
    if (base.isEmpty()) base = info.absoluteFilePath();
    for (const QString& part : rest) base = QDir(base).filePath(part);
    return QDir::cleanPath(base);
}

// `path` is `dir` or lies below it (whole path components only).
bool isInside(const QString& path, QString dir) {
    if (dir.isEmpty()) return false;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    if (dir == QLatin1String("/")) return true;
    return path == dir || path.startsWith(dir + QLatin1Char('/'));
}

// A folder for private working files: made with mode 0700 if missing, and
// refused unless it is a real folder (no symbolic link) owned by this user,
// because the system temporary folder is shared between users.
bool ensurePrivateFolder(const QByteArray& path, QString& error) {
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        error = systemErrorText(errno);
        return false;
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        error = systemErrorText(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        error = BasicsTexts::notOwnFolder;
        return false;
    }
    return true;
}

}  // namespace

std::optional<QString> ImageFile::outputDirectoryOverride() {
    std::lock_guard lock(overrideMutex);
    return directoryOverride;
}

void ImageFile::setOutputDirectoryOverride(const std::optional<QString>& folder) {
    std::lock_guard lock(overrideMutex);
    directoryOverride = folder;
}

QString ImageFile::downloadsDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (dir.isEmpty()) dir = QDir::home().filePath(QStringLiteral("Downloads"));
    QDir().mkpath(dir);
    return dir;
}

QString ImageFile::resultFolder(const QString& source) {
    if (const auto override = outputDirectoryOverride()) return *override;
    const QString folder = QFileInfo(source).absolutePath();
    if (!QFileInfo(folder).isWritable() || isTemporary(source)) return downloadsDir();
    return folder;
}

QString ImageFile::outputURL(const QString& source, const QString& suffix, const QString& ext,
                             const QStringList& companions) {
    return ResultFiles(source, suffix, ext, companions).firstFree();
}

bool ImageFile::isTemporary(const QString& path) {
    const QString p = resolvedPath(path);
    if (isInside(p, resolvedPath(QDir::tempPath()))) return true;
    // The system's temporary folders whatever TMPDIR says, and the cache.
    for (const QString& dir : {QStringLiteral("/tmp"), QStringLiteral("/var/tmp")})
        if (isInside(p, resolvedPath(dir))) return true;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return !cache.isEmpty() && isInside(p, resolvedPath(cache));
}

QString ImageFile::makeTempDir() {
    const QString temp = QDir::tempPath();
    QDir().mkpath(temp);
    QString error;
    QString base = QDir(temp).filePath(QStringLiteral("Velmora"));
    if (!ensurePrivateFolder(QFile::encodeName(base), error)) {
        // Another user holds the shared name: use one of our own.
        base = QDir(temp).filePath(QStringLiteral("Velmora-%1").arg(::geteuid()));
        if (!ensurePrivateFolder(QFile::encodeName(base), error))
            throw PlatformError(base + QStringLiteral(": ") + error);
    }
    const QString dir = QDir(base).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0) throw systemError(dir, errno);
    return dir;
}

}  // namespace velmora
