/*
 * Finds, copies and replaces horizontal bands of a picture cut into fixed-height strips, as a TIFF
 * codes them. changedStrips compares two versions row by row, and stripsUnder maps pixel
 * rectangles to strips; both merge neighbouring strips into ascending StripRun lists. stacked
 * gathers those strips' rows into one short picture that can be converted on its own, and patch
 * puts the converted strips back into a full page once width, strip height, coding and counts
 * agree. covers tells whether one run list lies inside another.
 */
#include "Velmora/AppModel/TextBands.h"

#include "Velmora/platform/Bitmap.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstring>

namespace velmora::TextBands {

namespace {

// Rounds up: a height of 10 in strips of 4 gives 3 strips, the last holding 2 rows.
int stripCount(int height, int rowsPerStrip) { return (height + rowsPerStrip - 1) / rowsPerStrip; }

// Clips the last strip to the picture: run {2,1}, height 10, 4 rows per strip gives min(12,10) − 8
// = 2 rows.
int rowsIn(const StripRun& run, int height, int rowsPerStrip) {
    return std::min((run.first + run.count) * rowsPerStrip, height) - run.first * rowsPerStrip;
}

}  // namespace

QList<StripRun> changedStrips(const QImage& before, const QImage& after, int rowsPerStrip) {
    Q_ASSERT(before.size() == after.size() && before.format() == Bitmap::format);
    return changedStrips([&](int y) { return before.constScanLine(y); }, after, rowsPerStrip);
}

QList<StripRun> changedStrips(const Rows& before, const QImage& after, int rowsPerStrip) {
    Q_ASSERT(after.format() == Bitmap::format);
    Q_ASSERT(rowsPerStrip > 0);
    QList<StripRun> runs;
    const size_t rowBytes = size_t(after.width()) * 4;
    for (int strip = 0; strip < stripCount(after.height(), rowsPerStrip); ++strip) {
        const int top = strip * rowsPerStrip;
        const int bottom = std::min(top + rowsPerStrip, after.height());
        bool changed = false;
        for (int y = top; y < bottom && !changed; ++y) {
            const uchar* row = before(y);
            // A `before` row that is the very same memory as the `after` row counts as unchanged
            // without memcmp; the first differing row ends the strip's scan.
            changed = row != after.constScanLine(y) && std::memcmp(row, after.constScanLine(y), rowBytes) != 0;
        }
        if (!changed) continue;
        // A changed strip right after the last run lengthens it, otherwise it opens a new run, so
        // runs come out ascending and never touching.
        if (!runs.isEmpty() && runs.last().first + runs.last().count == strip)
            ++runs.last().count;
        else
            runs.append(StripRun{strip, 1});
    }
    return runs;
}

QList<StripRun> stripsUnder(const QList<QRectF>& areas, int height, int rowsPerStrip) {
    Q_ASSERT(rowsPerStrip > 0);
    const int count = stripCount(height, rowsPerStrip);
    std::vector<bool> under(size_t(std::max(count, 0)), false);
    for (const QRectF& area : areas) {
        // Skips empty areas and areas wholly above or below the picture; a NaN edge fails these
        // comparisons and is skipped too.
        if (!(area.height() > 0) || !(area.bottom() > 0) || !(area.top() < height)) continue;
        const int top = int(std::floor(std::max(area.top(), 0.0)));
        // `bottom` is exclusive: an area from y 3.2 to 8.0 in strips of 4 covers rows 3…7, strips
        // 0 and 1.
        const int bottom = int(std::ceil(std::min(area.bottom(), double(height))));  // past the last row
        for (int strip = top / rowsPerStrip; strip <= (bottom - 1) / rowsPerStrip; ++strip) under[size_t(strip)] = true;
    }
    QList<StripRun> runs;
    for (int strip = 0; strip < count; ++strip) {
        if (!under[size_t(strip)]) continue;
        if (!runs.isEmpty() && runs.last().first + runs.last().count == strip)
            ++runs.last().count;
        else
            runs.append(StripRun{strip, 1});
    }
    return runs;
}

bool covers(const QList<StripRun>& runs, const QList<StripRun>& inner) {
    return std::all_of(inner.begin(), inner.end(), [&](const StripRun& strips) {
        return std::any_of(runs.begin(), runs.end(), [&](const StripRun& run) {
            // Each inner run must fit inside a single run; an empty `inner` is always covered.
            return run.first <= strips.first && strips.first + strips.count <= run.first + run.count;
        });
    });
}

QImage stacked(const QImage& picture, const QList<StripRun>& runs, int rowsPerStrip) {
    return stacked([&](int y) { return picture.constScanLine(y); }, picture.size(), runs, rowsPerStrip);
}

QImage stacked(const Rows& picture, QSize size, const QList<StripRun>& runs, int rowsPerStrip) {
    int height = 0;
    for (const StripRun& run : runs) height += rowsIn(run, size.height(), rowsPerStrip);
    // Every row is written below: no fill first.
    QImage out(size.width(), height, Bitmap::format);
    // A null image, as for zero rows, is returned as it is.
    if (out.isNull()) return out;
    out.setColorSpace(QColorSpace(QColorSpace::SRgb));
    const size_t rowBytes = size_t(size.width()) * 4;
    int top = 0;
    for (const StripRun& run : runs) {
        const int rows = rowsIn(run, size.height(), rowsPerStrip);
        for (int y = 0; y < rows; ++y)
            std::memcpy(out.scanLine(top + y), picture(run.first * rowsPerStrip + y), rowBytes);
        top += rows;
    }
    return out;
}

bool patch(CmykStrips& page, const CmykStrips& stackedStrips, const QList<StripRun>& runs) {
    if (stackedStrips.width != page.width || stackedStrips.rowsPerStrip != page.rowsPerStrip ||
        stackedStrips.lzw != page.lzw || stackedStrips.differenced != page.differenced)
        return false;
    int height = 0, count = 0;
    for (const StripRun& run : runs) {
        // All checks run before any strip is written, so a false return leaves the page as it was.
        if (run.first < 0 || run.count <= 0 || run.first + run.count > page.strips.size()) return false;
        height += rowsIn(run, page.height, page.rowsPerStrip);
        count += run.count;
    }
    // The conversion must hold exactly the runs' rows and strips; a shorter last strip counts only
    // its own rows.
    if (stackedStrips.height != height || stackedStrips.strips.size() != count) return false;
    int next = 0;
    for (const StripRun& run : runs)
        for (int i = 0; i < run.count; ++i) page.strips[run.first + i] = stackedStrips.strips[next++];
    page.files.append(stackedStrips.files);  // the strips' bytes stay with the page
    return true;
}

}  // namespace velmora::TextBands
