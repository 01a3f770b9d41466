#pragma once

#include <QByteArrayView>
#include <QImage>

class QIODevice;

namespace velmora {

// EXIF orientation for the pictures whose readers ignore it: a PNG's eXIf
// chunk, a WebP's EXIF chunk, and the JPEG APP1 segment or TIFF tag of a
// picture the colour tool renders. Qt applies the orientation of the JPEG
// and TIFF it reads itself, and HEIF carries its own.
namespace ExifOrientation {

// The orientation (1…8) stored in the file, found by walking the
// container's chunks from the start of the device; 1 when the file has none,
// is of another kind, or its metadata is damaged.
int ofContainer(QIODevice& file);

// The orientation tag of IFD0 of a TIFF-structured EXIF block (an "Exif\0\0"
// prefix is allowed); 1 when absent or damaged.
int ofExif(QByteArrayView exif);

// The stored picture turned and mirrored to be shown upright.
QImage applied(const QImage& stored, int orientation);

}  // namespace ExifOrientation

}  // namespace velmora
