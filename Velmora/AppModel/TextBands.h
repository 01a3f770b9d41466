#pragma once

#include "Velmora/platform/pdf/CmykTiff.h"

#include <QImage>
#include <QList>
#include <QRectF>

#include <functional>

namespace velmora::TextBands {

// Consecutive strips of a picture cut into strips of `rowsPerStrip` rows
// (the last may be shorter): strips first … first + count − 1.
struct StripRun {
    int first = 0;
    int count = 0;
    bool operator==(const StripRun&) const = default;
};

// A picture's rows in the application's form, by index.
using Rows = std::function<const uchar*(int row)>;

// The strips in which drawing text changed a picture, as runs. Both pictures
// are in the application's form and of one size.
QList<StripRun> changedStrips(const QImage& before, const QImage& after, int rowsPerStrip);
QList<StripRun> changedStrips(const Rows& before, const QImage& after, int rowsPerStrip);

// The strips that any of the areas (in pixels, clipped to the picture)
// reaches into, as runs.
QList<StripRun> stripsUnder(const QList<QRectF>& areas, int height, int rowsPerStrip);

// True when every strip of `inner` lies in one of `runs`.
bool covers(const QList<StripRun>& runs, const QList<StripRun>& inner);

// The rows of the runs' strips stacked top to bottom in one picture as wide
// as `picture`.
QImage stacked(const QImage& picture, const QList<StripRun>& runs, int rowsPerStrip);
QImage stacked(const Rows& picture, QSize size, const QList<StripRun>& runs, int rowsPerStrip);

// Puts the strips of a conversion of `stacked(…, runs, …)` in place of the
// page's strips under the runs. False when the two do not fit together
// (other sizes, strips or coding).
bool patch(CmykStrips& page, const CmykStrips& stackedStrips, const QList<StripRun>& runs);

}  // namespace velmora::TextBands
