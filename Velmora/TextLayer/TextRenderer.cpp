/*
 * Lays a block out into placed lines and draws or measures each line. layout shapes every
 * line-break segment of each non-blank item with ShapedLine, stacks the rows, centres the stack on
 * the block's anchor and aligns each row to it. draw and inkBounds reshape a PlacedLine from its
 * text, item and size, and start at baseline().
 */
#include "Velmora/TextLayer/TextRenderer.h"

#include "Velmora/TextLayer/AppFont.h"
#include "Velmora/TextLayer/ShadowRaster.h"
#include "Velmora/TextLayer/ShapedLine.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

namespace velmora {

namespace {

// One shaped segment before placement; gapBefore is set only on an item's first segment when
// earlier rows exist.
struct Row {
    QString text;
    TextItem item;
    double size;
    double width;
    double ascent;
    double descent;
    double gapBefore;
};

// Drop shadow: a little below the glyphs, softly blurred, in the contrast
// colour at 45 % opacity. Outline: a stroke of 14 % of the size under the
// fill, so 7 % shows around the letters.
constexpr double shadowOffset = 0.025;
constexpr double shadowBlur = 0.09;
constexpr double shadowOpacity = 0.45;
constexpr double outlineWidth = 0.14;
// A drawing context's default miter limit (10 line widths of miter length)
// in Qt's measure of half that from the joint.
constexpr double outlineMiterLimit = 5.0;

}  // namespace

namespace TextRenderer {

Layout layout(const TextBlock& block, const QSizeF& canvas, double trimHeightUnits) {
    AppFont::registerBundled();

    // Both clamps keep a zero or tiny scale, trim height or relSize from giving a size under one
    // unit. E.g. trim height 1000 and scale 0.1 give unit 100, so a subtitle at 0.42 is shaped at
    // 42.
    const double unit = std::max(trimHeightUnits * block.scale, 1.0);
    QList<Row> rows;
    for (const TextItem& item : block.items) {
        if (isBlankText(item.text)) continue;
        const double size = std::max(unit * item.relSize, 1.0);
        // split keeps empty parts, so a trailing or doubled line break still adds an empty row of
        // full line height.
        const QStringList segments = item.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < segments.size(); ++i) {
            const ShapedLine line(segments[i], item, size);
            const double gapBefore = (i == 0 && !rows.isEmpty()) ? unit * block.gap : 0.0;
            rows.append(Row{segments[i], item, size, line.width(), line.ascent(), line.descent(), gapBefore});
        }
    }

    const double ax = canvas.width() * block.position.x();
    const double ay = canvas.height() * block.position.y();
    Layout result;
    if (rows.isEmpty()) {
        // A block with no visible text still gets a box two units wide and one high around its
        // anchor, so it can be measured and aligned.
        result.bounds = QRectF(ax - unit, ay - unit / 2, 2 * unit, unit);
        return result;
    }

    double total = 0;
    for (const Row& row : rows) total += row.gapBefore + lineHeightFactor * row.size;

    // Starting half the stack's height above the anchor puts the block's vertical middle at
    // position.y.
    double y = ay - total / 2;
    for (const Row& row : rows) {
        double x = ax;
        switch (block.alignment) {
            case TextAlign::leading: x = ax; break;
            case TextAlign::center: x = ax - row.width / 2; break;
            case TextAlign::trailing: x = ax - row.width; break;
        }
        PlacedLine placed;
        placed.text = row.text;
        placed.item = row.item;
        placed.fontSize = row.size;
        placed.width = row.width;
        placed.ascent = row.ascent;
        placed.descent = row.descent;
        placed.rect = QRectF(x, y + row.gapBefore, row.width, lineHeightFactor * row.size);
        result.bounds = result.lines.isEmpty() ? placed.rect : result.bounds.united(placed.rect);
        result.lines.append(placed);
        y += row.gapBefore + lineHeightFactor * row.size;
    }
    return result;
}

double baseline(const PlacedLine& line) {
    // Centres the ascent-plus-descent box in the rect: top 0, height 120, ascent 80 and descent 20
    // give a baseline at 10 + 80 = 90.
    return line.rect.top() + (line.rect.height() - (line.ascent + line.descent)) / 2 + line.ascent;
}

QRectF inkBounds(const PlacedLine& line) {
    const ShapedLine shaped(line.text, line.item, line.fontSize);
    const QRectF glyphs = shaped.outline(QPointF(line.rect.left(), baseline(line))).boundingRect();
    // A segment with no outlines, such as an empty one or spaces only, has no ink.
    if (glyphs.isEmpty()) return {};
    // Antialiasing and hinting stay within a few pixels of the outlines.
    constexpr double pixels = 3;
    switch (line.item.effect) {
        case TextEffect::shadow: {
            // As ShadowRaster::cast: the cast glyphs, blurred over three
            // deviations, on whole raster pixels.
            const double spread = 3 * shadowBlur * line.fontSize / 2 + pixels;
            // At size 100 the spread is 3 · 0.09 · 100 / 2 + 3 = 16.5 around glyphs moved down by
            // 2.5, then 3 more on every side.
            return glyphs
                .united(glyphs.translated(0, shadowOffset * line.fontSize).adjusted(-spread, -spread, spread, spread))
                .adjusted(-pixels, -pixels, pixels, pixels);
        }
        case TextEffect::outline: {
            // A miter reaches the limit's number of pen widths from its joint.
            const double reach = outlineMiterLimit * outlineWidth * line.fontSize + pixels;
            // At size 100 the reach is 5 · 0.14 · 100 + 3 = 73 on every side.
            return glyphs.adjusted(-reach, -reach, reach, reach);
        }
        case TextEffect::plain: break;
    }
    return glyphs.adjusted(-pixels, -pixels, pixels, pixels);
}

QColor contrastColor(const RGBA& color) {
    const double luminance = 0.299 * color.r + 0.587 * color.g + 0.114 * color.b;
    // The weights sum to one; for channels from 0 to 1, pure yellow gives 0.886 and takes black,
    // pure blue gives 0.114 and takes white.
    return luminance > 0.6 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

void draw(const PlacedLine& line, QPainter& painter, const QSizeF& canvas, Parts parts) {
    // A shadow-only pass has nothing to draw for other effects, so it returns before shaping.
    if (parts == Parts::shadow && line.item.effect != TextEffect::shadow) return;
    const ShapedLine shaped(line.text, line.item, line.fontSize);
    const QPointF origin(line.rect.left(), baseline(line));
    const QColor contrast = contrastColor(line.item.color);
    const QColor fill = line.item.color.toQColor();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    switch (line.item.effect) {
        case TextEffect::shadow: {
            if (parts == Parts::glyphs) break;
            QColor shade = contrast;
            // The shadow is cast by the fill, so it is as transparent as the fill.
            shade.setAlphaF(float(shadowOpacity * std::clamp(line.item.color.a, 0.0, 1.0)));
            ShadowRaster::cast(painter, shaped.outline(origin), QPointF(0, shadowOffset * line.fontSize),
                               shadowBlur * line.fontSize, shade, QRectF(QPointF(0, 0), canvas));
            break;
        }
        case TextEffect::outline: {
            QPen pen(contrast, outlineWidth * line.fontSize, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(outlineMiterLimit);
            painter.strokePath(shaped.outline(origin), pen);
            break;
        }
        case TextEffect::plain: break;
    }
    // Drawn after any shadow or stroke so the fill covers the stroke's inner half; skipped only in
    // the shadow-only pass.
    if (parts != Parts::shadow) shaped.drawFill(painter, origin, fill);
    painter.restore();
}

}  // namespace TextRenderer

}  // namespace velmora
