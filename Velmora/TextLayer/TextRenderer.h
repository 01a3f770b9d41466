#pragma once

#include "Velmora/TextLayer/RGBA.h"
#include "Velmora/TextLayer/TextBlock.h"
#include "Velmora/TextLayer/TextItem.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace velmora {

// Lays a text block out on a canvas and draws its lines. The canvas is the
// whole sheet with bleed in the consumer's unit (view points, print pixels,
// PDF points); sizes follow the trim height, so every medium shows the same
// block in proportion. Nothing is cached: each call shapes its lines afresh.
namespace TextRenderer {

// Every line is 1.12 font sizes high, whatever its font.
inline constexpr double lineHeightFactor = 1.12;

struct PlacedLine {
    QString text;   // one segment of the item's text
    TextItem item;  // font, colour and effect
    double fontSize = 0;
    double width = 0;  // typographic width
    double ascent = 0;
    double descent = 0;  // positive
    // Canvas units, top-left origin: x where the line starts, y its top,
    // width = width, height = 1.12 × fontSize.
    QRectF rect;
};

struct Layout {
    QList<PlacedLine> lines;  // top to bottom
    // Union of the line boxes; without lines a title-sized box centred on the
    // anchor.
    QRectF bounds;
};

Layout layout(const TextBlock& block, const QSizeF& canvas, double trimHeightUnits);

// What of a line draw() draws: all of it, or its shadow and its glyphs
// (outline and fill) apart, for a page whose picture carries the shadows.
enum class Parts { all, shadow, glyphs };

// Draws one placed line. The painter works in canvas units with the origin
// at the top left and y downwards (the Qt convention of every device here);
// the canvas bounds the raster of a shadow.
void draw(const PlacedLine& line, QPainter& painter, const QSizeF& canvas, Parts parts = Parts::all);

// Where drawing the line may change pixels, in canvas units: its glyphs,
// with the reach of its effect (the outline's miters, the shadow's offset
// and blur) and of antialiasing. Empty for a line that draws nothing.
QRectF inkBounds(const PlacedLine& line);

// Where the line's baseline lies, top-down: the glyph box (ascent + descent)
// centred in the line box.
double baseline(const PlacedLine& line);

// Black for colours brighter than 0.6 (luma 0.299 r + 0.587 g + 0.114 b),
// white otherwise, fully opaque.
QColor contrastColor(const RGBA& color);

}  // namespace TextRenderer

}  // namespace velmora
