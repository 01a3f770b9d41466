#pragma once

#include <QImage>

namespace velmora {

namespace ImageAnalysis {

// True when the picture has many distinct colours, like a photograph, rather
// than the few flat colours of a logo. Transparent pixels do not count.
bool isPhotoLike(const QImage& image);

}  // namespace ImageAnalysis

}  // namespace velmora
