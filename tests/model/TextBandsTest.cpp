/*
 * Checks the helpers that handle a picture as horizontal strips of a fixed number of rows. A
 * StripRun gives a first strip and a count; for example, {3, 2} is rows 15–22 here. changedStrips
 * and stripsUnder find the runs touched by pixel changes or by rectangles. stacked gathers those
 * runs' rows into one image, and patch puts the converted strips of such a stack back into a page
 * of CmykStrips. covers tells whether needed runs lie within available ones.
 */
#include "Velmora/AppModel/TextBands.h"
#include "Velmora/platform/Bitmap.h"

#include <gtest/gtest.h>

#include <set>

using namespace velmora;
using TextBands::StripRun;

namespace {

// 10 × 23 pixels in strips of 5 rows: strips 0 … 4, the last of 3 rows.
constexpr int width = 10, height = 23, rows = 5;

// Each pixel is opaque and gets a distinct value: seed × 7919 plus its row-major index. Any single
// flipped bit therefore shows as a change.
QImage picture(quint32 seed) {
    QImage image = Bitmap::create(width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = 0xff000000u | (seed * 7919u + quint32(y * width + x));
    }
    return image;
}

// A page of strips named by their index, in a file of their own.
CmykStrips strips(int stripCount, int stripHeight, const QByteArray& name) {
    // All strips share one file holding the names back to back. Each strip is a view into it, so a
    // strip's bytes read back as its name.
    CmykStrips s;
    s.width = width;
    s.height = stripHeight;
    s.rowsPerStrip = rows;
    s.lzw = true;
    QByteArray file;
    for (int i = 0; i < stripCount; ++i) file += name + QByteArray::number(i);
    s.files = {file};
    // For example, with name "p" each strip takes 2 bytes: "p0" at offset 0, "p1" at 2.
    const qsizetype each = name.size() + 1;  // fewer than ten strips
    for (int i = 0; i < stripCount; ++i) s.strips.append(QByteArrayView(s.files[0].constData() + i * each, each));
    return s;
}

QStringList names(const CmykStrips& s) {
    QStringList out;
    for (const QByteArrayView strip : s.strips) out.append(QString::fromLatin1(strip.toByteArray()));
    return out;
}

}  // namespace

TEST(TextBands, ChangedRowsMarkTheirWholeStrips) {
    const struct {
        const char* name;
        std::set<int> changedRows;
        QList<StripRun> runs;
    } cases[] = {
        {"nothing", {}, {}},
        {"first row", {0}, {{0, 1}}},
        {"across a strip edge", {4, 5}, {{0, 2}}},
        {"two strips apart", {2, 17}, {{0, 1}, {3, 1}}},
        {"the short last strip", {22}, {{4, 1}}},
        {"all of them", {1, 6, 11, 16, 21}, {{0, 5}}},
    };
    const QImage before = picture(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage after = before.copy();
        // This flips one bit of byte 1 in pixel y % width of row y, changing exactly one pixel in
        // each listed row.
        for (int y : c.changedRows) after.scanLine(y)[4 * (y % width) + 1] ^= 0x40;
        // Rows 4 and 5 lie in strips 0 and 1, which join into {0, 2}. Rows 2 and 17 give strips 0
        // and 3, which are not adjacent, so they stay two runs. Row 22 falls in the 3-row strip 4.
        EXPECT_EQ(TextBands::changedStrips(before, after, rows), c.runs);
    }
}

TEST(TextBands, StackedHoldsTheRunsRowsInOrder) {
    const QImage source = picture(2);
    const QList<StripRun> runs{{1, 1}, {3, 2}};  // rows 5–9, then 15–22
    const QImage out = TextBands::stacked(source, runs, rows);
    // This is 5 rows from strip 1 plus 8 rows from strips 3–4.
    ASSERT_EQ(out.size(), QSize(width, 5 + 8));
    QList<int> sourceRows;
    for (int y = 5; y < 10; ++y) sourceRows.append(y);
    for (int y = 15; y < 23; ++y) sourceRows.append(y);
    for (int y = 0; y < out.height(); ++y)
        EXPECT_EQ(std::memcmp(out.constScanLine(y), source.constScanLine(sourceRows[y]), width * 4), 0) << y;
}

TEST(TextBands, PatchPutsTheConvertedStripsInPlaceOrChangesNothing) {
    const QList<StripRun> runs{{1, 1}, {3, 2}};
    CmykStrips page = strips(5, height, "p");
    // The 13-row stack splits into 5-row strips b0, b1 and b2 (5, 5, 3 rows). b0 replaces strip 1,
    // and b1 and b2 replace strips 3 and 4.
    ASSERT_TRUE(TextBands::patch(page, strips(3, 5 + 8, "b"), runs));
    EXPECT_EQ(names(page), (QStringList{"p0", "b0", "p2", "b1", "b2"}));

    const auto changed = [](auto change) {
        CmykStrips s = strips(3, 5 + 8, "b");
        change(s);
        return s;
    };
    const struct {
        const char* name;
        CmykStrips stacked;
    } misfits[] = {
        {"another width", changed([](CmykStrips& s) { s.width = width + 1; })},
        {"other strips", changed([](CmykStrips& s) { s.rowsPerStrip = rows + 1; })},
        {"uncompressed", changed([](CmykStrips& s) { s.lzw = false; })},
        {"differenced", changed([](CmykStrips& s) { s.differenced = true; })},
        {"a strip short", changed([](CmykStrips& s) { s.strips.removeLast(); })},
        {"another height", changed([](CmykStrips& s) { s.height = 5 + 5; })},
    };
    for (const auto& c : misfits) {
        SCOPED_TRACE(c.name);
        CmykStrips untouched = strips(5, height, "p");
        // Every mismatch in layout, encoding, strip count or height is refused, and the page is
        // left as it was.
        EXPECT_FALSE(TextBands::patch(untouched, c.stacked, runs));
        EXPECT_EQ(names(untouched), (QStringList{"p0", "p1", "p2", "p3", "p4"}));
    }
    CmykStrips page2 = strips(5, height, "p");
    // A run starting at strip 4 with a count of 2 would need a strip 5, which the 5-strip page
    // lacks.
    EXPECT_FALSE(TextBands::patch(page2, strips(2, 10, "b"), {{4, 2}}));  // past the last strip
}

TEST(TextBands, AreasMarkTheStripsTheyReachInto) {
    const struct {
        const char* name;
        QList<QRectF> areas;
        QList<StripRun> runs;
    } cases[] = {
        {"none", {}, {}},
        {"inside one strip", {QRectF(2, 5.5, 3, 3)}, {{1, 1}}},
        {"ending on a strip edge", {QRectF(0, 2, 10, 3)}, {{0, 1}}},
        {"a hair past it", {QRectF(0, 2, 10, 3.01)}, {{0, 2}}},
        {"above and below the picture", {QRectF(0, -40, 10, 42), QRectF(0, 21, 10, 90)}, {{0, 1}, {4, 1}}},
        {"wholly outside", {QRectF(0, -9, 10, 4), QRectF(0, 23, 10, 4)}, {}},
        {"empty", {QRectF(0, 7, 10, 0)}, {}},
        {"overlapping", {QRectF(0, 3, 1, 4), QRectF(0, 6, 1, 6)}, {{0, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextBands::stripsUnder(c.areas, height, rows), c.runs);
    }
}

TEST(TextBands, CoversAsksForEveryStripInsideOneRun) {
    const QList<StripRun> runs{{1, 2}, {5, 3}};
    EXPECT_TRUE(TextBands::covers(runs, {}));
    // {6, 2} is strips 6–7, which lie inside {5, 3}, the strips 5–7.
    EXPECT_TRUE(TextBands::covers(runs, {{1, 1}, {6, 2}}));
    EXPECT_TRUE(TextBands::covers(runs, runs));
    EXPECT_FALSE(TextBands::covers(runs, {{0, 1}}));
    EXPECT_FALSE(TextBands::covers(runs, {{2, 2}}));  // runs over the edge of the first
    EXPECT_FALSE(TextBands::covers({}, {{3, 1}}));
}
