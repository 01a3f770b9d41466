#include "Velmora/platform/pdf/CmykPicture.h"

namespace velmora {

bool CmykPicture::isValid() const {
    if (width <= 0 || height <= 0) return false;
    if (qint64(samples.size()) != qint64(width) * qint64(height) * 4) return false;
    // An ICC header is 128 bytes; the data colour space signature sits at 16.
    return iccProfile.size() >= 128 && iccProfile.mid(16, 4) == "CMYK";
}

}  // namespace velmora
