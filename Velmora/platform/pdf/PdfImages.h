#pragma once

#include "Velmora/platform/pdf/CmykPicture.h"

#include <QImage>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace velmora {

// Image XObjects for a page background, their samples compressed (or kept as
// coded beforehand).
namespace PdfImages {

// sRGB samples in `colourSpace` (DeviceRGB when none is given), with a soft
// mask when the picture is not opaque.
QPDFObjectHandle rgb(QPDF& pdf, const QImage& picture, QPDFObjectHandle colourSpace = {});

// CMYK samples in an ICCBased colour space of four components.
QPDFObjectHandle cmyk(QPDF& pdf, const CmykPicture& picture);

}  // namespace PdfImages

}  // namespace velmora
