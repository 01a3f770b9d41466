/*
 * Builds SVG text and writes files whole. Each addPath call appends one path element to body_, and
 * finish wraps that body in an XML header and an svg element whose width, height and viewBox equal
 * the picture's size, so path coordinates are picture pixels.
 */
#include "tracer/src/SvgDocument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtracer {

SvgDocument::SvgDocument(int width, int height) : width_(width), height_(height) {}

void SvgDocument::addPath(uint8_t r, uint8_t g, uint8_t b, const std::string& pathData) {
    // Eight bytes hold "#rrggbb" and its terminator.
    char fill[8];
    std::snprintf(fill, sizeof fill, "#%02x%02x%02x", r, g, b);
    body_ += "<path fill=\"";
    body_ += fill;
    body_ += "\" d=\"";
    body_ += pathData;
    body_ += "\"/>\n";
    ++paths_;
}

std::string SvgDocument::finish() const {
    const std::string w = std::to_string(width_), h = std::to_string(height_);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n" + body_ + "</svg>\n";
}

bool writeFileAtomically(const std::string& path, const std::string& contents, std::string& error) {
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string temp = dir + "/.vtracer-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
    // The umask can only be read by setting it, so it is set and restored at once; the temporary
    // file, which mkstemp creates owner-only, then gets the mode a plain new file would.
    const mode_t mask = umask(0);
    umask(mask);
    const bool ok = written == contents.size() && fchmod(fd, 0666 & ~mask) == 0;
    // close runs first, so the descriptor is released even when writing failed; on any failure the
    // temporary file is removed and the target is left as it was.
    if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace vtracer
