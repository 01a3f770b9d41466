#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

class QIODevice;

namespace velmora {

// PNG encoding with libpng, streamed into a device: nothing but the rows is
// copied, so a print-sized picture costs no second buffer of its file.
class PngWriter {
public:
    struct Settings {
        // zlib's level, 0 (stored) to 9.
        int level = 6;
        // libpng's adaptive row filters; off leaves rows unfiltered, which
        // costs nothing and is what a picture read right back needs.
        bool filtered = true;
        std::optional<double> dpi;
        // Stored as the iCCP chunk, named "sRGB"; empty for none.
        QByteArray iccProfile;
    };

    // Writes a Format_RGBA8888 (straight alpha), Format_RGB888 or
    // Format_RGBX8888 (written as RGB) picture.
    // False when the picture has another format or the device refuses bytes;
    // what was written so far is then incomplete.
    static bool write(const QImage& picture, QIODevice& device, const Settings& settings);
};

}  // namespace velmora
