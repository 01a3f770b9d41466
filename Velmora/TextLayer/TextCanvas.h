#pragma once

#include <QSizeF>

namespace velmora {

// The canvas and trim height each consumer lays text out with. The sheet is
// the paper with bleed, in millimetres; `bleedMM` is the bleed of both sides
// together (3 or 0).
namespace TextCanvas {

inline constexpr double pdfPointsPerMM = 72.0 / 25.4;

// The paper preview: the whole sheet fills a view of `viewHeight` points.
inline double previewTrimHeight(double viewHeight, double sheetHeightMM, double bleedMM) {
    return viewHeight * (sheetHeightMM - bleedMM) / sheetHeightMM;
}

// The print image: its pixel height covers the sheet.
inline double printTrimHeight(double imageHeightPx, double sheetHeightMM, double bleedMM) {
    return imageHeightPx / sheetHeightMM * (sheetHeightMM - bleedMM);
}

// The PDF page: the sheet in points.
inline QSizeF pdfCanvas(const QSizeF& sheetMM) { return sheetMM * pdfPointsPerMM; }

inline double pdfTrimHeight(double sheetHeightMM, double bleedMM) { return (sheetHeightMM - bleedMM) * pdfPointsPerMM; }

}  // namespace TextCanvas

}  // namespace velmora
