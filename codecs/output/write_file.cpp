#include "codecs/output/write_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "codecs/image/texts.h"

namespace codecs {
namespace {

WriteError error_from(int err) {
    return {std::string(texts::kCannotSave) + std::strerror(err)};
}

}  // namespace

Result<Done, WriteError> write_file(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes) {
    // Try an exclusive create first, only to learn whether the file is ours
    // to remove should the write fail; an existing file is truncated as usual.
    bool created = true;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    if (fd < 0) return error_from(errno);

    std::size_t written = 0;
    int err = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        written += std::size_t(n);
    }
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) {
        if (created) ::unlink(path.c_str());
        return error_from(err);
    }
    return Done{};
}

}  // namespace codecs
