/*
 * Puts a finished file under its result name without ever overwriting anything there, using a
 * hidden staging name beside it. placeWithoutReplacing tries an atomic no-replace rename, then a
 * hard link followed by an unlink, then an exclusive-create copy. moveTo falls back to a copy only
 * when the rename reports EXDEV, meaning the two paths are on different file systems. Every
 * function returns 0 or an errno and never throws.
 */
#include "Velmora/platform/ResultFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::ResultFile {

namespace {

// Copies the bytes of `from` into `to`, which must not exist yet. Returns 0
// or the errno; a partial `to` is removed.
int copyExclusive(const QByteArray& from, const QByteArray& to) {
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st {};
    // A directory or device can be opened for reading but is not a regular file to copy, so it is
    // refused with EINVAL.
    const int error = ::fstat(in, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (error != 0) {
        ::close(in);
        return error;
    }
    // O_EXCL makes the create itself fail with EEXIST if the name appeared meanwhile, so the copy
    // path never replaces a file either. The new file takes the source's permission bits.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        const int refused = errno;
        ::close(in);
        return refused;
    }
    int failure = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        // A read interrupted by a signal is retried; a result of 0 is end of file and ends the
        // loop.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failure = errno;
        if (got <= 0) break;
        // write may put fewer bytes than asked, so it loops until the whole chunk is out,
        // advancing by what was actually written.
        for (ssize_t done = 0; done < got && failure == 0;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0)
                failure = errno;
            else
                done += put;
        }
        if (failure) break;
    }
    // close can report a write error that was deferred until then, so it counts as a failure
    // unless one is already recorded. EINTR from close is not counted.
    if (::close(out) != 0 && failure == 0 && errno != EINTR) failure = errno;
    ::close(in);
    if (failure) ::unlink(to.constData());
    return failure;
}

// Errors meaning renameat2 or its RENAME_NOREPLACE flag is unavailable here, as opposed to a real
// refusal such as EEXIST.
bool lacksTheCall(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

QString stagingPath(const QString& result) {
    const QFileInfo info(result);
    const QString suffix = info.suffix();
    // Sixteen hex digits of a random UUID, e.g. ".velmora-3f2a9c01b7d4e6a8.tif" for a result
    // "out.tif".
    const QString unique = QUuid::createUuid().toString(QUuid::Id128).left(16);
    return info.dir().filePath(QStringLiteral(".velmora-") + unique +
                               (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix));
}

int placeWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // RENAME_NOREPLACE makes the kernel fail with EEXIST instead of replacing, in one atomic step.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (!lacksTheCall(errno)) return errno;
    // A hard link also fails with EEXIST when the name is taken; only after it succeeds is the old
    // name dropped.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return 0;
    }
    // FAT and some network file systems have no hard links.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    const int copied = copyExclusive(source, target);
    if (copied == 0) ::unlink(source.constData());
    return copied;
}

int moveTo(const QString& from, const QString& to) {
    const int error = placeWithoutReplacing(from, to);
    // Only EXDEV falls through to a copy; success and every other error, EEXIST included, are
    // returned as they are.
    if (error != EXDEV) return error;
    const int copied = copyExclusive(QFile::encodeName(from), QFile::encodeName(to));
    if (copied == 0) QFile::remove(from);
    return copied;
}

}  // namespace velmora::ResultFile
