#pragma once

#include <QByteArray>

namespace velmora {

// A picture of 8-bit CMYK samples (0 = no ink), four per pixel, rows from the
// top, in the colour space of its ICC profile.
struct CmykPicture {
    int width = 0;
    int height = 0;
    QByteArray samples;       // width × height × 4 bytes; empty once compressed
    QByteArray iccProfile;    // a CMYK profile
    QByteArray flateSamples;  // the samples as a zlib stream, after compress()

    // True when the sizes agree and the profile is a CMYK one.
    bool isValid() const;

    // Compresses the samples for a PDF page and lets them go, so that a
    // print-sized picture is not held twice, raw and compressed, while the
    // document is written.
    void compress();
};

}  // namespace velmora
