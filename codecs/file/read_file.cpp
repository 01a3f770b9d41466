#include "codecs/file/read_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "codecs/image/limits.h"

namespace codecs {
namespace {

// Closes the descriptor on every path out.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Reads up to `length` bytes into `into`, retrying interrupted reads; the
// count read (short only at the end of the file), or the failure's errno
// as a negative number.
long long read_some(int fd, std::uint8_t* into, std::size_t length) {
    std::size_t have = 0;
    while (have < length) {
        const ssize_t n = ::read(fd, into + have, length - have);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        have += std::size_t(n);
    }
    return static_cast<long long>(have);
}

}  // namespace

Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0) return ImageError::read_failed(std::strerror(errno));
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) return ImageError::read_failed(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return ImageError::read_failed(std::strerror(EISDIR));
    const ImageError too_large = ImageError::limit_exceeded(file_too_large(max_bytes));
    if (info.st_size > 0 && std::uint64_t(info.st_size) > max_bytes) return too_large;

    // Straight into place up to the size the file had when opened, then in
    // blocks for anything it has grown by since (or all of a device's).
    const std::size_t expected = info.st_size > 0 ? std::size_t(info.st_size) : 0;
    std::vector<std::uint8_t> bytes(expected);
    const long long got = read_some(file.fd(), bytes.data(), expected);
    if (got < 0) return ImageError::read_failed(std::strerror(int(-got)));
    bytes.resize(std::size_t(got));
    if (std::size_t(got) < expected) return bytes;
    std::uint8_t block[1 << 16];
    for (;;) {
        const long long more = read_some(file.fd(), block, sizeof block);
        if (more < 0) return ImageError::read_failed(std::strerror(int(-more)));
        // Growth by doubling would reserve up to twice the limit; one block
        // past it is all that is needed to know the file is too large.
        if (bytes.size() + std::size_t(more) > bytes.capacity() && bytes.capacity() > max_bytes / 2)
            bytes.reserve(std::max(bytes.capacity(), std::size_t(max_bytes) + sizeof block));
        bytes.insert(bytes.end(), block, block + more);
        if (bytes.size() > max_bytes) return too_large;
        if (std::size_t(more) < sizeof block) return bytes;
    }
}

}  // namespace codecs
