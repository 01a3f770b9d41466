/*
 * Checks how TextRenderer::layout turns a block into placed lines. The tests cover font sizes from
 * the block's scale, the trim height and each item's relative size, line heights, gaps between
 * items, alignment against the anchor and font metrics. They also check that preview, print and
 * PDF canvases agree. The helpers build items and blocks with fresh ids and defaults. Expected
 * widths and vertical metrics are recomputed straight from the bundled font files with QRawFont
 * and horizontalHeader.
 */
#include "FontFile.h"

#include "Velmora/TextLayer/ShapedLine.h"
#include "Velmora/TextLayer/TextCanvas.h"
#include "Velmora/TextLayer/TextRenderer.h"

#include <QRawFont>
#include <gtest/gtest.h>

using namespace velmora;

using TextRenderer::Layout;
using TextRenderer::PlacedLine;

namespace {

// A negative relSize keeps whatever size setRole gave the role.
TextItem line(const QString& text, TextRole role = TextRole::title, double relSize = -1) {
    TextItem item;
    item.id = QUuid::createUuid();
    item.text = text;
    item.setRole(role);
    if (relSize >= 0) item.relSize = relSize;
    return item;
}

// Defaults: centred on the middle of the canvas, scale 0.1 and gap 0.3.
TextBlock block(QList<TextItem> items, TextAlign alignment = TextAlign::center, QPointF position = {0.5, 0.5},
                double scale = 0.1, double gap = 0.3) {
    TextBlock b;
    b.id = QUuid::createUuid();
    b.items = std::move(items);
    b.alignment = alignment;
    b.position = position;
    b.scale = scale;
    b.gap = gap;
    return b;
}

// VELMORA_BUNDLE_DIR is a string literal joined at compile time, pointing at the bundled fonts.
QString fontPath(AppFont font) {
    return QStringLiteral(VELMORA_BUNDLE_DIR "/Fonts/") + font.fileName() + QStringLiteral(".ttf");
}

}  // namespace

TEST(TextLayout, TitleOverPrice) {
    const Layout layout =
        TextRenderer::layout(block({line("아메리카노"), line("4,500원", TextRole::price)}), QSizeF(1000, 2000), 1000);
    ASSERT_EQ(layout.lines.size(), 2);
    const PlacedLine& title = layout.lines[0];
    const PlacedLine& price = layout.lines[1];
    // With scale 0.1 and trim 1000 the base size is 100: the title keeps all of it, the price 0.8
    // of it.
    EXPECT_DOUBLE_EQ(title.fontSize, 100);
    EXPECT_DOUBLE_EQ(price.fontSize, 80);
    // Each line is 1.12 times its font size tall: 1.12 × 100 = 112 and 1.12 × 80 = 89.6.
    EXPECT_DOUBLE_EQ(title.rect.height(), 112);
    EXPECT_DOUBLE_EQ(price.rect.height(), 89.6);
    // 112 + 30 + 89.6 = 231.6 centred on the anchor at y 1000.
    EXPECT_NEAR(title.rect.top(), 1000 - 115.8, 1e-9);
    // The gap is 0.3 of the base size 100, that is 30.
    EXPECT_NEAR(price.rect.top(), title.rect.bottom() + 30, 1e-9);
    EXPECT_NEAR(layout.bounds.height(), 231.6, 1e-9);
    EXPECT_NEAR(layout.bounds.center().y(), 1000, 1e-9);
    for (const PlacedLine& l : layout.lines) EXPECT_NEAR(l.rect.center().x(), 500, 1e-9);
}

TEST(TextLayout, BlankBlockIsATitleSizedBoxOnTheAnchor) {
    for (auto alignment : TextAlign::allCases) {
        SCOPED_TRACE(TextAlign(alignment).rawValue().toStdString());
        // No items, and items holding only spaces and line breaks, both count as blank. They give
        // no lines, unlike the empty segments inside a non-blank item.
        for (const auto& items : {QList<TextItem>{}, QList<TextItem>{line(" "), line("\n\n")}}) {
            const Layout layout = TextRenderer::layout(block(items, alignment, {0.25, 0.75}), QSizeF(800, 400), 500);
            EXPECT_TRUE(layout.lines.isEmpty());
            // The anchor (0.25, 0.75) on 800 × 400 is (200, 300), and the base size is 0.1 × 500 =
            // 50. The box is twice that wide and that tall, centred on the anchor for every
            // alignment.
            EXPECT_EQ(layout.bounds, QRectF(200 - 50, 300 - 25, 100, 50));
        }
    }
}

TEST(TextLayout, GapsStandOnlyBetweenItems) {
    // An item with a line break prints two lines without a gap; the gap comes
    // before the next item only, and a leading blank item adds none.
    const Layout layout = TextRenderer::layout(
        block({line("  \n "), line("아메리카노\n(ICE)"), line("4,500원", TextRole::price)}), QSizeF(1000, 1000), 1000);
    ASSERT_EQ(layout.lines.size(), 3);
    EXPECT_EQ(layout.lines[0].text, "아메리카노");
    EXPECT_EQ(layout.lines[1].text, "(ICE)");
    EXPECT_DOUBLE_EQ(layout.lines[1].fontSize, 100);
    // Lines of one item stack with no gap between them.
    EXPECT_NEAR(layout.lines[1].rect.top(), layout.lines[0].rect.bottom(), 1e-9);
    EXPECT_NEAR(layout.lines[2].rect.top(), layout.lines[1].rect.bottom() + 30, 1e-9);
    EXPECT_NEAR(layout.bounds.height(), 112 + 112 + 30 + 89.6, 1e-9);
    EXPECT_NEAR(layout.bounds.top(), 500 - layout.bounds.height() / 2, 1e-9);
}

TEST(TextLayout, EmptySegmentsAreLines) {
    // Splitting at each break gives "가", "", "나", "", so a trailing break adds a fourth, empty
    // line.
    const Layout layout = TextRenderer::layout(block({line("가\n\n나\n")}), QSizeF(1000, 1000), 1000);
    ASSERT_EQ(layout.lines.size(), 4);
    EXPECT_EQ(layout.lines[1].text, "");
    EXPECT_EQ(layout.lines[1].width, 0);
    EXPECT_EQ(layout.lines[3].text, "");
    // One item, so no gaps: four lines of 112.
    EXPECT_NEAR(layout.bounds.height(), 4 * 112, 1e-9);
}

TEST(TextLayout, SizesNeverFallBelowOne) {
    Layout layout = TextRenderer::layout(block({}, TextAlign::center, {0.5, 0.5}, 0.0001), QSizeF(100, 100), 1000);
    // 0.0001 × 1000 = 0.1 is raised to 1, giving a 2 × 1 box centred on (50, 50).
    EXPECT_EQ(layout.bounds, QRectF(49, 49.5, 2, 1));
    layout = TextRenderer::layout(block({line("가", TextRole::title, 0.001)}), QSizeF(1000, 1000), 1000);
    ASSERT_EQ(layout.lines.size(), 1);
    // 0.001 × 100 = 0.1 is likewise raised to 1.
    EXPECT_DOUBLE_EQ(layout.lines[0].fontSize, 1);
}

TEST(TextLayout, AlignmentPlacesEveryLineAgainstTheAnchor) {
    const QList<TextItem> items{line("아메리카노 라떼"), line("4,500원", TextRole::price)};
    // Anchor x is 0.6 × 1000.
    const double ax = 600;
    for (auto alignment : TextAlign::allCases) {
        SCOPED_TRACE(TextAlign(alignment).rawValue().toStdString());
        const Layout layout = TextRenderer::layout(block(items, alignment, {0.6, 0.5}), QSizeF(1000, 1000), 1000);
        ASSERT_EQ(layout.lines.size(), 2);
        // The lines must differ in width, or the three alignments could not be told apart.
        EXPECT_GT(layout.lines[0].width, layout.lines[1].width);
        for (const PlacedLine& l : layout.lines) {
            switch (alignment) {
                case TextAlign::leading: EXPECT_NEAR(l.rect.left(), ax, 1e-9); break;
                case TextAlign::center: EXPECT_NEAR(l.rect.center().x(), ax, 1e-9); break;
                case TextAlign::trailing: EXPECT_NEAR(l.rect.right(), ax, 1e-9); break;
            }
        }
    }
}

// Width = the font's own advances at the size plus 1 % of the size for every
// character; ascent and descent from the font's horizontal header.
TEST(TextLayout, MetricsComeFromTheFont) {
    const struct {
        AppFont font;
        const char* text;
        double size;
    } cases[] = {
        {AppFont::nanumGothic, "아메리카노", 100},
        {AppFont::blackHan, "4,500원", 37.3},
        {AppFont::nanumPen, "손글씨 Pen", 12.5},
        {AppFont::jua, "  주아  ", 64},
        // Pair kerning would pull these together; the letter spacing replaces it.
        {AppFont::jua, "AVAWAY To Ty Yo", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextItem item = line(c.text);
        item.font = c.font;
        item.relSize = 1;
        const Layout layout =
            TextRenderer::layout(block({item}, TextAlign::leading, {0, 0.5}, c.size / 1000), QSizeF(1000, 1000), 1000);
        ASSERT_EQ(layout.lines.size(), 1);
        const PlacedLine& l = layout.lines[0];
        ASSERT_DOUBLE_EQ(l.fontSize, c.size);

        const QString text = QString::fromUtf8(c.text);
        // Unhinted design advances at 1000 px, scaled down by size/1000 below.
        const QRawFont raw(fontPath(c.font), 1000, QFont::PreferNoHinting);
        ASSERT_TRUE(raw.isValid());
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        double advance = 0;
        for (const QPointF& a : raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics)) advance += a.x();
        // For example, "아메리카노" at size 100 adds 5 × 1 px of letter spacing to the scaled advances.
        const double expectedWidth = advance * c.size / 1000 + text.size() * 0.01 * c.size;
        EXPECT_NEAR(l.width, expectedWidth, 1e-3 * c.size);

        const auto header = horizontalHeader(fontPath(c.font));
        ASSERT_TRUE(header);
        // Ascent and descent are the header values divided by units per em, times the size.
        EXPECT_NEAR(l.ascent, header->ascender / header->unitsPerEm * c.size, 1e-6 * c.size);
        EXPECT_NEAR(l.descent, header->descender / header->unitsPerEm * c.size, 1e-6 * c.size);
    }
}

// Qt breaks a layout at line and paragraph separators even without wrapping;
// a segment must still be one line, with every glyph on the baseline.
TEST(TextLayout, SeparatorsInsideASegmentStayOnTheLine) {
    // Lays the text out as one leading-aligned line at size 100 and returns its width, or 0 if no
    // line came out.
    const auto widthOf = [](const QString& text) {
        TextItem item = line(text);
        item.relSize = 1;
        const Layout layout =
            TextRenderer::layout(block({item}, TextAlign::leading, {0, 0.5}, 0.1), QSizeF(1000, 1000), 1000);
        EXPECT_EQ(layout.lines.size(), 1);
        return layout.lines.isEmpty() ? 0.0 : layout.lines[0].width;
    };
    const double joined = widthOf(QStringLiteral("메뉴가격"));
    for (const QChar separator : {QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)}) {
        SCOPED_TRACE(int(separator.unicode()));
        const QString text = QStringLiteral("메뉴") + separator + QStringLiteral("가격");
        const double width = widthOf(text);
        // The separator itself adds at most its letter spacing and a space.
        EXPECT_GT(width, joined - 1e-6);
        // The upper bound allows half the size of extra width for the separator.
        EXPECT_LT(width, joined + 0.5 * 100);

        TextItem item = line(text);
        // The shaped outline is checked directly as well, since a break inside it would put glyphs
        // lower down without changing the reported width.
        const ShapedLine shaped(text, item, 100);
        const QRectF ink = shaped.outline(QPointF(0, 0)).boundingRect();
        EXPECT_GT(ink.width(), 0.8 * joined);
        EXPECT_LT(ink.bottom(), 0.5 * 100);  // nothing set on a second line below
    }
}

// One block laid out for the preview (points), the print image (pixels) and
// the PDF (points) of a 213 × 300 mm sheet with bleed differs only in scale.
TEST(TextLayout, TheThreeConsumersAgreeInProportion) {
    const TextBlock b = block(
        {line("아메리카노\n(ICE)"), line("4,500원", TextRole::price), line("매일 아침 볶은 원두", TextRole::body)},
        TextAlign::trailing, {0.8, 0.3}, 0.06, 0.25);
    // The sheet is in millimetres, with a 3 mm bleed.
    const QSizeF sheet(213, 300);
    const double bleed = 3;
    const struct {
        const char* name;
        QSizeF canvas;
        double trim;
    } consumers[] = {
        {"preview", QSizeF(426, 600), TextCanvas::previewTrimHeight(600, sheet.height(), bleed)},
        {"print", QSizeF(2130, 3000), TextCanvas::printTrimHeight(3000, sheet.height(), bleed)},
        {"pdf", TextCanvas::pdfCanvas(sheet), TextCanvas::pdfTrimHeight(sheet.height(), bleed)},
    };
    // Each trim is 297/300 of its canvas height: 594 of 600, 2970 of 3000, and 297 mm in points
    // (297 / 25.4 × 72 ≈ 841.89) of the 300 mm page (≈ 850.39).
    EXPECT_DOUBLE_EQ(consumers[0].trim, 594);
    EXPECT_DOUBLE_EQ(consumers[1].trim, 2970);
    EXPECT_NEAR(consumers[2].canvas.height(), 850.3937, 1e-4);
    EXPECT_NEAR(consumers[2].trim, 841.8898, 1e-4);
    const Layout reference = TextRenderer::layout(b, consumers[0].canvas, consumers[0].trim);
    for (const auto& c : consumers) {
        SCOPED_TRACE(c.name);
        const Layout layout = TextRenderer::layout(b, c.canvas, c.trim);
        ASSERT_EQ(layout.lines.size(), reference.lines.size());
        // The scale factor from the preview: 5 for print and about 1.417 for the PDF.
        const double k = c.canvas.height() / consumers[0].canvas.height();
        for (qsizetype i = 0; i < layout.lines.size(); ++i) {
            const QRectF& r = layout.lines[i].rect;
            const QRectF& ref = reference.lines[i].rect;
            EXPECT_NEAR(r.left(), ref.left() * k, 1e-6 * k);
            EXPECT_NEAR(r.top(), ref.top() * k, 1e-6 * k);
            EXPECT_NEAR(r.width(), ref.width() * k, 1e-6 * k);
            EXPECT_NEAR(r.height(), ref.height() * k, 1e-6 * k);
        }
    }
}
