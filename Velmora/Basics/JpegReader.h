#pragma once

#include <QByteArray>
#include <QImage>

namespace velmora {

// RGB and gray JPEGs through libjpeg-turbo, strictly: a file that ends early
// or whose data is corrupt is refused, where general readers fill the
// missing part with gray and only warn.
namespace JpegReader {

// True when the file starts like a JPEG.
bool isJpeg(const QByteArray& head);

// The picture, EXIF orientation applied, in the colour space of its
// embedded profile (none when it has none); a null image when the file is
// damaged, is not an RGB or gray JPEG, or would take more than
// maxImageBytes as 32-bit pixels.
QImage read(const QByteArray& file, qint64 maxImageBytes);

}  // namespace JpegReader

}  // namespace velmora
