#pragma once

#include <QByteArray>

namespace velmora {

// A picture of 8-bit CMYK samples (0 = no ink), four per pixel, rows from the
// top, in the colour space of its ICC profile.
struct CmykPicture {
    int width = 0;
    int height = 0;
    QByteArray samples;     // width × height × 4 bytes
    QByteArray iccProfile;  // a CMYK profile

    // True when the sizes agree and the profile is a CMYK one.
    bool isValid() const;
};

}  // namespace velmora
