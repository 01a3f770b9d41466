#pragma once

#include "Velmora/platform/pdf/PdfPrintCondition.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace velmora {

class PdfUpdate;

// Puts every colour a page draws into the printing condition's colour space:
// the sRGB and grey of the drawing become the CMYK inks the condition's
// swatches give them (DeviceCMYK, which the CMYK output intent defines), or
// ICC-based sRGB for an RGB condition. Pictures drawn in one colour over a
// soft mask (shadows) are given that colour's inks. The page's transparency
// group blends in the same space.
class PdfColours {
public:
    PdfColours(QPDF& pdf, const PdfPrintCondition& condition);

    // Call before anything else is added to the page. Throws PlatformError
    // for a colour the condition has no inks for, or a pattern or other
    // colour space it cannot map.
    void mapPage(QPDFPageObjectHelper& page, PdfUpdate& update);

    // The page's colour space: DeviceCMYK, or ICC-based sRGB.
    QPDFObjectHandle pageSpace() const { return m_pageSpace; }

    // Inks of an sRGB colour (0…1 components). Throws PlatformError when
    // the condition has no swatch within rounding of it.
    std::array<quint8, 4> inksOf(double r, double g, double b, double tolerance) const;

    static constexpr const char* rgbName = "/VelmoraRGB";

private:
    void mapImages(QPDFObjectHandle resources, PdfUpdate& update);

    QPDF& m_pdf;
    const PdfPrintCondition& m_condition;
    QPDFObjectHandle m_pageSpace;
};

}  // namespace velmora
