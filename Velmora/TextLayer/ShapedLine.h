#pragma once

#include "Velmora/TextLayer/TextItem.h"

#include <QGlyphRun>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

class QPainter;

namespace velmora {

// One line of text shaped in an item's font at a given size, with 1 % of the
// size added to every advance. Qt's font engines round pixel sizes to whole
// pixels, so the text is shaped at a fixed reference size and scaled, which
// keeps fractional sizes exact in every medium.
class ShapedLine {
public:
    ShapedLine(const QString& text, const TextItem& item, double size);

    // Typographic width (advances, trailing spaces included), and the
    // ascent/descent of the line's fonts from their horizontal header.
    double width() const { return m_width; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }

    // Draws the glyphs as text (real text in a PDF) with their baseline
    // starting at `origin`, in `color`.
    void drawFill(QPainter& painter, const QPointF& origin, const QColor& color) const;
    // The glyph outlines with their baseline starting at `origin`.
    QPainterPath outline(const QPointF& origin) const;

    static constexpr double referencePixelSize = 1000.0;

private:
    QList<QGlyphRun> m_runs;  // at the reference size, baseline at y = 0
    double m_scale = 1;
    double m_width = 0;
    double m_ascent = 0;
    double m_descent = 0;
};

}  // namespace velmora
