#pragma once

#include <QString>

#include <optional>

namespace velmora {

// What a PNG, TIFF or JPEG file says about itself in its header, read
// without decoding the picture, and given only when the file also runs to
// its end: enough to tell cheaply whether a tool wrote what it was asked for.
struct ImageHeader {
    enum class Format { png, tiff, jpeg };

    Format format = Format::png;
    int width = 0;
    int height = 0;
    int channels = 0;  // samples per pixel
    int bitsPerSample = 0;
    bool cmyk = false;  // inks rather than light: a separated TIFF, a four-component JPEG

    // None for a missing or unreadable file, any other format, a damaged
    // header, or a file that stops short of where its header says it ends.
    static std::optional<ImageHeader> read(const QString& path);
};

}  // namespace velmora
