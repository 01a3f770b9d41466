#pragma once

#include "Velmora/platform/pdf/PdfPrintCondition.h"

#include <qpdf/QPDF.hh>

namespace velmora {

class PdfUpdate;

// The document-wide part of a PDF/X-4 file: the output intent with the
// condition's profile, matching Info and XMP metadata (title, creator,
// producer, dates, not trapped, the PDF/X version), PDF 1.6, and every
// embedded font named as the subset it is. Pages get their colours from
// PdfColours.
namespace PdfX4 {

// Throws PlatformError for a profile that is neither CMYK nor RGB, and
// qpdf's exceptions.
void finish(QPDF& pdf, PdfUpdate& update, const PdfPrintCondition& condition);

// The six capital letters that mark a font subset, derived from what the
// subset holds so that the same subset gets the same tag.
std::string subsetTag(const std::string& fontData, const std::string& name);

}  // namespace PdfX4

}  // namespace velmora
