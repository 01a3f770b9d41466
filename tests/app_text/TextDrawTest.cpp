#include "Velmora/TextLayer/ShadowRaster.h"
#include "Velmora/TextLayer/TextRenderer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>
#include <thread>
#include <vector>

using namespace velmora;

using TextRenderer::Layout;
using TextRenderer::PlacedLine;

namespace {

TextBlock blockOf(const QStringList& texts, RGBA color, TextEffect effect, double scale = 0.05) {
    TextBlock b;
    b.id = QUuid::createUuid();
    b.alignment = TextAlign::center;
    b.position = QPointF(0.5, 0.4);
    b.scale = scale;
    b.gap = 0.3;
    for (const QString& t : texts) {
        TextItem item = b.newItem(b.items.isEmpty() ? TextRole::title : TextRole::price);
        item.text = t;
        item.color = color;
        item.effect = effect;
        b.items.append(item);
    }
    return b;
}

// A print canvas: 100 × 60 mm at 300 dpi, no bleed.
const QSize canvasPx(1181, 709);
const double trimPx = 709;

QImage drawn(const TextBlock& b, QColor background, Layout* layoutOut = nullptr) {
    QImage image(canvasPx, QImage::Format_RGBA8888_Premultiplied);
    image.fill(background);
    const Layout layout = TextRenderer::layout(b, QSizeF(canvasPx), trimPx);
    QPainter painter(&image);
    for (const PlacedLine& l : layout.lines) TextRenderer::draw(l, painter, QSizeF(canvasPx));
    painter.end();
    if (layoutOut) *layoutOut = layout;
    return image;
}

// Bounding box of the pixels that differ from `background` by more than a
// little, inside `area`.
QRect inkBox(const QImage& image, QColor background, QRect area = {}) {
    if (area.isNull()) area = image.rect();
    area &= image.rect();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int d = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                          std::abs(c.blue() - background.blue());
            if (d > 24) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

}  // namespace

TEST(TextDraw, ContrastColourThresholds) {
    const struct {
        RGBA color;
        QColor contrast;
    } cases[] = {
        {{1, 1, 0, 1}, Qt::black},                                        // yellow, 0.886
        {{1, 0, 0, 1}, Qt::white},                                        // red, 0.299
        {{0.6, 0.6, 0.6, 1}, Qt::white},                                  // exactly 0.6
        {{0.61, 0.61, 0.61, 1}, Qt::black}, {{1, 1, 1, 0.2}, Qt::black},  // opacity plays no part
        {{0, 0, 0, 1}, Qt::white},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color.r);
        EXPECT_EQ(TextRenderer::contrastColor(c.color), c.contrast);
        EXPECT_EQ(TextRenderer::contrastColor(c.color).alpha(), 255);
    }
}

TEST(TextDraw, GlyphPixelsLieWhereTheLayoutSays) {
    Layout layout;
    const TextBlock b = blockOf({"아메리카노\n(ICE)", "4,500원"}, RGBA{0, 0, 0, 1}, TextEffect::plain);
    const QImage image = drawn(b, Qt::white, &layout);
    ASSERT_EQ(layout.lines.size(), 3);

    // Nothing is drawn outside the lines' boxes (a pixel of anti-aliasing
    // and glyph overhang aside).
    const QRect all = inkBox(image, Qt::white);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_TRUE(layout.bounds.adjusted(-3, -3, 3, 3).contains(QRectF(all)));

    for (const PlacedLine& l : layout.lines) {
        SCOPED_TRACE(l.text.toStdString());
        const QRect ink = inkBox(image, Qt::white, l.rect.toAlignedRect());
        ASSERT_FALSE(ink.isEmpty());
        const double tolerance = 0.12 * l.fontSize;
        // The ink spans the typographic width, less side bearings and spacing.
        EXPECT_NEAR(ink.left(), l.rect.left(), tolerance);
        EXPECT_NEAR(ink.right() + 1, l.rect.right(), tolerance);
        // Letters rest on the baseline and stay inside ascent and descent.
        const double base = TextRenderer::baseline(l);
        EXPECT_GE(ink.top(), base - l.ascent - 1);
        EXPECT_LE(ink.bottom(), base + l.descent + 1);
        EXPECT_GT(ink.bottom() + 1, base - tolerance);
        EXPECT_GT(ink.height(), 0.5 * l.fontSize);
    }
}

TEST(TextDraw, ShadowFallsSoftlyBelowInTheContrastColour) {
    const QColor grey(128, 128, 128);
    // White text (luminance 1): a black shadow.
    const TextBlock plain = blockOf({"가나다"}, RGBA::white(), TextEffect::plain, 0.15);
    const TextBlock shaded = blockOf({"가나다"}, RGBA::white(), TextEffect::shadow, 0.15);
    Layout layout;
    const QImage a = drawn(plain, grey);
    const QImage b = drawn(shaded, grey, &layout);
    const double size = layout.lines[0].fontSize;

    const QRect glyphs = inkBox(a, grey);
    ASSERT_FALSE(glyphs.isEmpty());
    long darker = 0, lighter = 0, above = 0, below = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int pa = a.pixelColor(x, y).red(), pb = b.pixelColor(x, y).red();
            if (pb < pa - 4) {
                ++darker;
                above += y < glyphs.top();
                below += y > glyphs.bottom();
            }
            if (pb > pa + 4) ++lighter;
        }
    }
    EXPECT_GT(darker, 0);
    EXPECT_EQ(lighter, 0);
    // The blur reaches above the letters, the offset pushes more below.
    EXPECT_GT(above, 0);
    EXPECT_GT(below, above);
    EXPECT_LT(glyphs.bottom() + 0.025 * size, inkBox(b, grey).bottom());
    // At 45 % opacity a grey of 128 becomes 70 at the darkest.
    int darkest = 255;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (a.pixelColor(x, y).red() < 140) darkest = std::min(darkest, b.pixelColor(x, y).red());
    EXPECT_GE(darkest, 66);
    EXPECT_LE(darkest, 90);
}

TEST(TextDraw, OutlineSurroundsTheLettersInTheContrastColour) {
    // Red text (luminance 0.299): a white outline, 7 % of the size outside.
    const TextBlock plain = blockOf({"가나다"}, RGBA{1, 0, 0, 1}, TextEffect::plain, 0.15);
    const TextBlock outlined = blockOf({"가나다"}, RGBA{1, 0, 0, 1}, TextEffect::outline, 0.15);
    Layout layout;
    const QImage a = drawn(plain, Qt::black);
    const QImage b = drawn(outlined, Qt::black, &layout);
    const double size = layout.lines[0].fontSize;
    const QRect inkA = inkBox(a, Qt::black);
    const QRect inkB = inkBox(b, Qt::black);
    for (int edge : {inkA.left() - inkB.left(), inkB.right() - inkA.right(), inkA.top() - inkB.top(),
                     inkB.bottom() - inkA.bottom()})
        EXPECT_NEAR(edge, 0.07 * size, 0.03 * size);
    // The fill stays on top: where the plain text is pure red, so is it here.
    long white = 0, coveredFill = 0;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const QColor pa = a.pixelColor(x, y), pb = b.pixelColor(x, y);
            if (pa.red() == 255 && pa.green() == 0 && pb.green() != 0) ++coveredFill;
            if (pb.green() > 250 && pb.red() > 250) ++white;
        }
    }
    EXPECT_EQ(coveredFill, 0);
    EXPECT_GT(white, 0);
}

// Print and PDF drawing run on job threads while the preview draws on the
// main thread.
TEST(TextDraw, DrawingOnSeveralThreadsGivesTheSameImage) {
    const TextBlock b = blockOf({"아메리카노\n(ICE)", "4,500원"}, RGBA{1, 0.8, 0, 1}, TextEffect::shadow);
    TextBlock outlined = b;
    outlined.items[1].effect = TextEffect::outline;
    const QImage reference = drawn(outlined, Qt::darkGray);
    std::vector<QImage> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = drawn(outlined, Qt::darkGray); });
    for (std::thread& t : threads) t.join();
    for (const QImage& image : results) EXPECT_EQ(image, reference);
}

// The print job converts only what lies under the text's ink again, so no
// pixel may change outside a line's ink bounds: for every effect, every
// bundled font, and glyphs reaching above capitals and below the baseline.
TEST(TextDraw, NothingIsDrawnOutsideTheInkBounds) {
    for (const TextEffect effect : {TextEffect::plain, TextEffect::shadow, TextEffect::outline}) {
        for (const AppFont font : AppFont::allCases) {
            TextBlock b = blockOf({"Ågjpqy ÉÇ 가나다", "★ 4,500원 ~!"}, RGBA{0.9, 0.2, 0.1, 1}, effect, 0.09);
            for (TextItem& item : b.items) item.font = font;
            QImage image(canvasPx, QImage::Format_RGBA8888_Premultiplied);
            image.fill(Qt::transparent);
            const Layout layout = TextRenderer::layout(b, QSizeF(canvasPx), trimPx);
            QRectF bounds;
            QPainter painter(&image);
            for (const PlacedLine& l : layout.lines) {
                TextRenderer::draw(l, painter, QSizeF(canvasPx));
                bounds |= TextRenderer::inkBounds(l);
            }
            painter.end();
            const QRect inside = bounds.toAlignedRect();
            for (int y = 0; y < image.height(); ++y) {
                const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    ASSERT_TRUE(row[x] == 0 || inside.contains(x, y))
                        << "effect " << int(effect) << ", font " << font.postScriptName().toStdString() << ": ink at "
                        << x << "," << y << " outside " << inside.x() << "," << inside.y() << " " << inside.width()
                        << "×" << inside.height();
            }
        }
    }
}

TEST(ShadowRaster, CastIsOffsetBlurredAndTranslucent) {
    QImage image(200, 200, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    QPainterPath square;
    square.addRect(80, 80, 40, 40);
    {
        QPainter painter(&image);
        ShadowRaster::cast(painter, square, QPointF(0, 10), 8, QColor(0, 0, 0, 115), QRectF(0, 0, 200, 200));
    }
    double mass = 0, sumX = 0, sumY = 0;
    int darkest = 255;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const int v = image.pixelColor(x, y).red();
            const double w = 255 - v;
            mass += w;
            sumX += w * (x + 0.5);
            sumY += w * (y + 0.5);
            darkest = std::min(darkest, v);
        }
    }
    ASSERT_GT(mass, 0);
    EXPECT_NEAR(sumX / mass, 100, 0.5);
    EXPECT_NEAR(sumY / mass, 110, 0.5);
    EXPECT_NEAR(darkest, 255 - 115, 3);                    // 45 % black at the core
    EXPECT_LT(image.pixelColor(100, 91).red(), 255 - 40);  // blurred across the edge at 90
    EXPECT_GT(image.pixelColor(100, 91).red(), 255 - 115);
    EXPECT_EQ(image.pixelColor(100, 70).red(), 255);  // not beyond three deviations
}

TEST(ShadowRaster, BlurKeepsMassAndSpreadsEvenly) {
    QImage mask(81, 81, QImage::Format_Alpha8);
    mask.fill(0);
    for (int y = 35; y < 45; ++y)
        for (int x = 35; x < 45; ++x) mask.scanLine(y)[x] = 255;
    ShadowRaster::blur(mask, 4);
    long sum = 0;
    for (int y = 0; y < 81; ++y)
        for (int x = 0; x < 81; ++x) sum += mask.constScanLine(y)[x];
    EXPECT_NEAR(sum, 100 * 255, 0.03 * 100 * 255);
    EXPECT_LT(mask.constScanLine(40)[40], 255);
    EXPECT_GT(mask.constScanLine(40)[40 + 9], 0);   // spread beyond the square
    EXPECT_EQ(mask.constScanLine(40)[40 + 25], 0);  // but not far
    EXPECT_NEAR(mask.constScanLine(40)[34], mask.constScanLine(40)[45], 2);
    EXPECT_NEAR(mask.constScanLine(34)[40], mask.constScanLine(45)[40], 2);
}

// A page whose picture carries the shadows gets the glyphs drawn over them:
// the two parts together must be the line as the print draws it.
TEST(TextDraw, ShadowAndGlyphsApartMakeTheWholeLine) {
    for (TextEffect effect : {TextEffect::shadow, TextEffect::outline, TextEffect::plain}) {
        SCOPED_TRACE(int(effect));
        const TextBlock b = blockOf({"그림자 Shadow"}, RGBA{1, 0.8, 0.1, 1}, effect, 0.12);
        const QImage whole = drawn(b, QColor(40, 90, 160));
        QImage parts(canvasPx, QImage::Format_RGBA8888_Premultiplied);
        parts.fill(QColor(40, 90, 160));
        QPainter painter(&parts);
        const Layout layout = TextRenderer::layout(b, QSizeF(canvasPx), trimPx);
        for (const PlacedLine& l : layout.lines)
            TextRenderer::draw(l, painter, QSizeF(canvasPx), TextRenderer::Parts::shadow);
        const QImage shadowOnly = parts.copy();
        for (const PlacedLine& l : layout.lines)
            TextRenderer::draw(l, painter, QSizeF(canvasPx), TextRenderer::Parts::glyphs);
        painter.end();
        EXPECT_EQ(parts, whole);
        // Only a shadow leaves anything in the shadow's part.
        QImage plain(canvasPx, QImage::Format_RGBA8888_Premultiplied);
        plain.fill(QColor(40, 90, 160));
        EXPECT_EQ(shadowOnly == plain, effect != TextEffect::shadow);
    }
}
