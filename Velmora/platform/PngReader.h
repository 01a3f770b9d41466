#pragma once

#include <QByteArray>
#include <QImage>

namespace velmora {

// The common PNG, read fast: 8 bits per sample, RGB or RGBA, not interlaced,
// no colour key and no embedded profile (what image generators, screenshots
// and most exports write). libdeflate inflates the picture in one go, about
// twice as fast as zlib's streaming inflate behind general readers, and the
// rows go straight into the application's pixel form.
class PngReader {
public:
    // RGB pictures come back as Format_RGBA8888_Premultiplied (every pixel
    // opaque), RGBA ones as Format_RGBA8888 (straight alpha); in a colour
    // space other than sRGB as Format_RGB32 and Format_ARGB32, in which Qt
    // converts colours. The colour space is the one Qt's reader gives the
    // file: sRGB for an sRGB chunk, a gamma curve (with the file's
    // primaries, or sRGB's) for gAMA, none otherwise.
    //
    // A null image for any other PNG, for a damaged one (the caller's general
    // reader then decides) and for one whose pixels would take more than
    // `maxImageBytes`.
    static QImage read(QByteArray file, qint64 maxImageBytes);
};

}  // namespace velmora
