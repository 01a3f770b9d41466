#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace velmora {

// HEIC/HEIF and AVIF through libheif.
namespace HeifReader {

// True when the leading bytes of a file name a HEIF container.
bool isHeif(const QByteArray& head);

// The primary picture, transformations (rotation, mirroring) applied, with
// its colour profile; a null image when it cannot be decoded or is larger
// than maxBytes as RGBA.
QImage read(const QString& path, qint64 maxBytes);

}  // namespace HeifReader

}  // namespace velmora
