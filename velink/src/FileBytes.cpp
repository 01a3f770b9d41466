/*
 * Reads a file whole with POSIX calls and returns either its bytes or the strerror text of the
 * call that failed. The size limit is checked up front from fstat and again while reading, because
 * only regular files report a size.
 */
#include "velink/src/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velink {

std::variant<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::string& path,
                                                                     std::uint64_t max_bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string(std::strerror(errno));
    const std::string too_large = "limit exceeded: the file is larger than " + std::to_string(max_bytes) + " bytes";
    std::vector<std::uint8_t> bytes;
    struct stat st {};
    // Only a regular, non-empty file's size is used for the early check and the reservation; pipes
    // and devices rely on the running check.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        if (std::uint64_t(st.st_size) > max_bytes) {
            ::close(fd);
            return too_large;
        }
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) continue;
            // errno is copied before close can change it.
            const std::string error = std::strerror(errno);
            ::close(fd);
            return error;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Checked after each chunk, so at most one chunk past the limit is held before reading
        // stops.
        if (bytes.size() > max_bytes) {
            ::close(fd);
            return too_large;
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace velink
