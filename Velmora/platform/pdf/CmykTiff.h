#pragma once

#include "Velmora/platform/pdf/CmykPicture.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace velmora {

// A CMYK TIFF as the colour tool writes it (8 bits, four inks, samples
// interleaved, in strips, with its printer profile embedded), strip by strip
// and still coded, so that a PDF can take its samples without decoding or
// converting them.
struct CmykStrips {
    int width = 0;
    int height = 0;
    int rowsPerStrip = 0;
    bool lzw = false;              // else the strips hold the samples themselves
    bool differenced = false;      // TIFF's predictor 2
    QList<QByteArrayView> strips;  // top to bottom, the last may have fewer rows; bytes of `files`
    QList<QByteArray> files;       // the files the strips were read from, whole
    QByteArray iccProfile;
};

namespace CmykTiff {

// Throws PlatformError for a missing or unreadable file or any other
// kind of TIFF.
CmykStrips readStrips(const QString& path);

// The samples of a small CMYK TIFF (a few colours' inks), decoded: width ×
// height × 4 bytes, rows from the top. Throws PlatformError as readStrips.
QByteArray readSamples(const QString& path, int* width = nullptr);

// The strips as a picture for a PDF page: LZW strips joined into one stream,
// uncompressed ones concatenated. Throws PlatformError for damaged strips.
CmykPicture picture(const CmykStrips& strips);

}  // namespace CmykTiff

}  // namespace velmora
