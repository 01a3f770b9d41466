/*
 * Turns a print plan's paper size, the picture's pixel size, the fill mode and the focus into
 * rectangles and texts for the paper preview. sheet scales the paper into an area. place, trimLine
 * and draggedFocus all work from the rectangle that sheet returns, so callers compute the sheet
 * first and pass it in. overflows, sizeText and legend depend only on the fields.
 */
#include "Velmora/Window/PaperGeometry.h"

#include "Velmora/Window/Texts.h"
#include "Velmora/Window/ViewTexts.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double insetX = 40;
constexpr double insetY = 24;
// Relative, not absolute: 0.01 means the picture's aspect ratio may differ from the paper's by up
// to 1 % before it counts as overflowing.
constexpr double overflowTolerance = 0.01;
// Subtracted once from each paper dimension in sizeText when bleed is on. For example, 216 mm
// becomes 213 mm, shown as "21.3".
constexpr double trimBleedMM = 3;

}  // namespace

PaperGeometry PaperGeometry::of(const PrintPlan& plan, bool fill, QSizeF image, QPointF focus) {
    return {plan.paperWidthMM, plan.paperHeightMM, plan.bleed, fill, image, focus};
}

QRectF PaperGeometry::sheet(QSizeF area) const {
    const QRectF available(insetX, insetY, std::max(area.width() - 2 * insetX, 0.0),
                           std::max(area.height() - 2 * insetY, 0.0));
    // Paper without a positive size gives an empty rectangle at the centre, which the preview
    // treats as nothing to draw.
    if (paperWidthMM <= 0 || paperHeightMM <= 0) return {available.center(), QSizeF()};
    // The smaller pixels-per-millimetre scale keeps the sheet inside both ways. With 400×300
    // available and 210×297 paper, 300/297 ≈ 1.01 beats 400/210 ≈ 1.90, so the sheet is about
    // 212×300.
    const double s = std::min(available.height() / paperHeightMM, available.width() / paperWidthMM);
    QRectF r(0, 0, paperWidthMM * s, paperHeightMM * s);
    r.moveCenter(available.center());
    return r;
}

QRectF PaperGeometry::place(const QRectF& sheet) const {
    if (image.width() <= 0 || image.height() <= 0) return {sheet.topLeft(), QSizeF()};
    const double kx = sheet.width() / image.width();
    const double ky = sheet.height() / image.height();
    // Fill takes the larger scale, so the picture covers the sheet and spills over on one axis.
    // Fit takes the smaller, so the picture lies wholly inside.
    const double k = fill ? std::max(kx, ky) : std::min(kx, ky);
    const QPointF f = fill ? focus : QPointF(0.5, 0.5);
    const QSizeF size(image.width() * k, image.height() * k);
    // The focus decides where the slack goes. At 0 the near edges line up; at 1 the far edges line
    // up. When the picture is larger, the slack is negative: a 300-wide picture on a 200-wide
    // sheet with focus 0.5 starts 50 left of the sheet.
    return {QPointF(sheet.left() + f.x() * (sheet.width() - size.width()),
                    sheet.top() + f.y() * (sheet.height() - size.height())),
            size};
}

bool PaperGeometry::overflows() const {
    if (!fill || image.height() <= 0 || paperHeightMM <= 0) return false;
    const double a = paperWidthMM / paperHeightMM;
    // The difference is measured relative to the paper's ratio. Paper 210×297 (≈0.707) against a
    // square picture (1.0) differs by about 41 %, so it overflows.
    return std::abs(image.width() / image.height() - a) / a > overflowTolerance;
}

QRectF PaperGeometry::trimLine(const QRectF& sheet) const {
    // Fractions of the paper size rather than pixels, so the trim line scales with the sheet at
    // any preview size.
    const double bx = PrintPlan::bleedPerSideMM / paperWidthMM;
    const double by = PrintPlan::bleedPerSideMM / paperHeightMM;
    return {sheet.left() + bx * sheet.width(), sheet.top() + by * sheet.height(), (1 - 2 * bx) * sheet.width(),
            (1 - 2 * by) * sheet.height()};
}

QPointF PaperGeometry::draggedFocus(const QRectF& sheet, QPointF start, QPointF translation) const {
    const QRectF placed = place(sheet);
    // Negative room: the picture is larger than the sheet along that axis,
    // so dividing by it makes the picture follow the pointer.
    const auto axis = [](double room, double from, double moved) {
        // Room of −1 or more means the picture overhangs by at most a point, or not at all, so
        // that axis stays centred.
        if (room >= -1) return 0.5;
        // Room is negative here, so a positive move lowers the focus and shifts the picture with
        // the pointer. With room −100, start 0.5 and move +50, the focus becomes 0. The left edge
        // moves from 50 left of the sheet to the sheet's edge.
        return std::clamp(from + moved / room, 0.0, 1.0);
    };
    return {axis(sheet.width() - placed.width(), start.x(), translation.x()),
            axis(sheet.height() - placed.height(), start.y(), translation.y())};
}

QString PaperGeometry::sizeText(const QString& presetId) const {
    const double b = bleed ? trimBleedMM : 0;
    return presetId + WindowTexts::realSize + cm(paperWidthMM - b) + QStringLiteral(" × ") + cm(paperHeightMM - b) +
           QStringLiteral("cm");
}

QString PaperGeometry::legend() const {
    QStringList parts;
    if (overflows()) parts << WindowTexts::overflowLegend;
    if (bleed) parts << WindowTexts::trimLegend;
    return parts.join(QStringLiteral(" · "));
}

QString PaperGeometry::cm(double mm) {
    const double y = mm / 10;
    // 210 mm gives 21.0, which prints as "21"; 297 mm gives 29.7, which keeps its one decimal.
    if (y == std::floor(y)) return QString::number(static_cast<long long>(y));
    return ViewTexts::formatted("%.1f", y);
}

}  // namespace velmora
