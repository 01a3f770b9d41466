#pragma once

#include "Velmora/Basics/PrintPlan.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace velmora {

// Where the paper preview puts the sheet and the picture, how a drag moves
// the crop, and the texts under the sheet. The sheet is the plan's paper,
// bleed included; the picture fills or fits it around the focus.
struct PaperGeometry {
    double paperWidthMM = 0;
    double paperHeightMM = 0;
    bool bleed = false;
    bool fill = true;
    QSizeF image;  // picture size in pixels
    QPointF focus{0.5, 0.5};

    static PaperGeometry of(const PrintPlan& plan, bool fill, QSizeF image, QPointF focus);

    // The sheet centred in an area of this size, inset 40 left and right and
    // 24 top and bottom.
    QRectF sheet(QSizeF area) const;
    // The picture placed into a sheet rectangle.
    QRectF place(const QRectF& sheet) const;
    // The picture's proportions differ from the sheet's by more than 1 % in
    // fill mode: parts of it fall outside the sheet.
    bool overflows() const;
    // The dashed trim line, 1.5 mm inside every edge of the sheet.
    QRectF trimLine(const QRectF& sheet) const;
    // The focus after dragging by `translation` from `start`: each axis
    // follows the pointer where the picture is wider (taller) than the sheet
    // by more than a point and is centred otherwise.
    QPointF draggedFocus(const QRectF& sheet, QPointF start, QPointF translation) const;

    // "A4 · 실제 크기 21 × 29.7cm": the trim size.
    QString sizeText(const QString& presetId) const;
    QString legend() const;
    // Millimetres as centimetres: whole numbers plain, else one decimal.
    static QString cm(double mm);
};

}  // namespace velmora
