#include "Velmora/platform/ResultFile.h"

#include "Velmora/platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velmora::ResultFile {

namespace {

[[noreturn]] void fail(const QString& path, int error) {
    throw PlatformError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

// rename() without replacing: renameat2 where the file system knows the flag,
// else a hard link (which fails on an existing name) and an unlink.
int renameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(from.constData(), to.constData()) != 0) return errno;
    ::unlink(from.constData());
    return 0;
}

}  // namespace

QString stagingPath(const QString& result) {
    const QFileInfo info(result);
    const QString suffix = info.suffix();
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    return info.dir().filePath(QStringLiteral(".velmora-") + unique +
                               (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix));
}

void moveIntoPlace(const QString& from, const QString& to) {
    const QByteArray target = QFile::encodeName(to);
    const int error = renameNoReplace(QFile::encodeName(from), target);
    if (error == 0) return;
    if (error != EXDEV) fail(to, error);

    // Another file system: copy beside the target first, so that only a
    // complete file is ever renamed to the result's name.
    const QString staging = stagingPath(to);
    if (!QFile::copy(from, staging)) {
        QFile::remove(staging);
        fail(to, EIO);
    }
    const int placed = renameNoReplace(QFile::encodeName(staging), target);
    if (placed != 0) {
        QFile::remove(staging);
        fail(to, placed);
    }
    QFile::remove(from);
}

}  // namespace velmora::ResultFile
