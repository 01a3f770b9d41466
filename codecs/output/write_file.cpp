#include "codecs/output/write_file.h"

#include "codecs/output/unfinished_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace codecs {
namespace {

ImageError error_from(int err) { return ImageError::write_failed(std::strerror(err)); }

}  // namespace

Result<void> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const std::span<const std::uint8_t> one[1] = {bytes};
    return write_file(path, one);
}

Result<void> write_file(const std::filesystem::path& path, std::span<const std::span<const std::uint8_t>> pieces) {
    // Try an exclusive create first, only to learn whether the file is ours
    // to remove should the write fail; an existing file is truncated as usual.
    // Opened and recorded under one lock: a run ended meanwhile removes the
    // file, or finds it not yet created.
    std::unique_lock held = unfinished_files::hold();
    bool created = true;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    if (fd < 0) return error_from(errno);
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (created || regular) unfinished_files::record(path);
    held.unlock();

    // Through writev, as many ranges at a time as the system takes; a short
    // write resumes inside the range where it stopped.
    std::size_t piece = 0, done = 0;  // next range, and bytes of it written
    int err = 0;
    while (piece < pieces.size()) {
        iovec batch[64];
        int count = 0;
        for (std::size_t i = piece; i < pieces.size() && count < 64; ++i, ++count) {
            const std::size_t skip = i == piece ? done : 0;
            batch[count].iov_base = const_cast<std::uint8_t*>(pieces[i].data()) + skip;
            batch[count].iov_len = pieces[i].size() - skip;
        }
        ssize_t n = ::writev(fd, batch, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        for (std::size_t left = std::size_t(n); left > 0;) {
            const std::size_t rest = pieces[piece].size() - done;
            const std::size_t step = std::min(left, rest);
            done += step;
            left -= step;
            if (done == pieces[piece].size()) ++piece, done = 0;
        }
        // Empty ranges take no bytes; step over them.
        while (piece < pieces.size() && pieces[piece].size() == done) ++piece, done = 0;
    }
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) {
        // Nothing half-written stays behind. An existing file was truncated
        // on opening, so its old content is gone either way.
        held.lock();
        if (created || regular) ::unlink(path.c_str());
        unfinished_files::forget(path);
        return error_from(err);
    }
    return {};
}

}  // namespace codecs
