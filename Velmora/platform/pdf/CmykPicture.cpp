/*
 * Checks a CMYK picture for consistency and swaps its raw samples for Flate-compressed ones.
 */
#include "Velmora/platform/pdf/CmykPicture.h"

#include "Velmora/platform/pdf/Flate.h"

namespace velmora {

CodedSamples CodedSamples::flate(const char* samples, std::size_t length) {
    return CodedSamples{Filter::flate, false, Flate::compress(samples, length), {}};
}

bool CmykPicture::isValid() const {
    if (width <= 0 || height <= 0) return false;
    // E.g. 100 × 50 pixels need 20,000 bytes, and the 64-bit products keep large sizes from
    // overflowing. Empty samples pass only once coded samples exist.
    const bool whole = qint64(samples.size()) == qint64(width) * qint64(height) * 4;
    if (!whole && !(samples.isEmpty() && !coded.isEmpty())) return false;
    // An ICC header is 128 bytes; the data colour space signature sits at 16.
    return iccProfile.size() >= 128 && iccProfile.mid(16, 4) == "CMYK";
}

void CmykPicture::compress() {
    // Already coded, or nothing to code, so a second call compresses nothing again.
    if (!coded.isEmpty() || samples.isEmpty()) return;
    coded = CodedSamples::flate(samples.constData(), size_t(samples.size()));
    samples = QByteArray();
}

}  // namespace velmora
