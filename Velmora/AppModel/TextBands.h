#pragma once

#include "Velmora/platform/pdf/CmykPicture.h"

#include <QImage>
#include <QList>
#include <QRect>

namespace velmora::TextBands {

// Where drawing text changed a picture: runs of consecutive changed rows,
// each as wide as the changes in it. Both pictures are in the application's
// form and of one size.
QList<QRect> changed(const QImage& before, const QImage& after);

// The bands of a picture stacked top to bottom, left-aligned, in one
// picture as wide as the widest (the rest transparent).
QImage stacked(const QImage& picture, const QList<QRect>& bands);

// Copies each band out of a CMYK conversion of `stacked(…, bands)` into the
// same place of `picture`. False when the sizes do not fit together.
bool patch(CmykPicture& picture, const CmykPicture& stackedBands, const QList<QRect>& bands);

}  // namespace velmora::TextBands
