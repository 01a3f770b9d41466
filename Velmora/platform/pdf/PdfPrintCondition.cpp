/*
 * Tells whether the output profile is CMYK and supplies an sRGB profile.
 */
#include "Velmora/platform/pdf/PdfPrintCondition.h"

#include <QColorSpace>

namespace velmora {

// An ICC header is 128 bytes, and bytes 16–19 name its colour space.
bool PdfPrintCondition::isCmyk() const { return profile.size() >= 128 && profile.mid(16, 4) == "CMYK"; }

QByteArray PdfPrintCondition::srgbProfile() { return QColorSpace(QColorSpace::SRgb).iccProfile(); }

}  // namespace velmora
