#include "Velmora/TextLayer/ShapedLine.h"

#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace velmora {

namespace {

struct VerticalMetrics {
    double ascent;
    double descent;
};

// Ascent and descent (positive) from the font's horizontal header, the
// typographic metrics a line is measured with; Qt's own ascent may come
// from other tables.
VerticalMetrics metricsOf(const QRawFont& font) {
    const QByteArray hhea = font.fontTable("hhea");
    const double unitsPerEm = font.unitsPerEm();
    if (hhea.size() >= 8 && unitsPerEm > 0) {
        const auto s16 = [&](int at) { return qint16((uchar(hhea[at]) << 8) | uchar(hhea[at + 1])); };
        const double perUnit = font.pixelSize() / unitsPerEm;
        return {s16(4) * perUnit, -s16(6) * perUnit};
    }
    return {font.ascent(), font.descent()};
}

}  // namespace

ShapedLine::ShapedLine(const QString& text, const TextItem& item, double size) : m_scale(size / referencePixelSize) {
    QFont font = item.font.qFont(int(referencePixelSize));
    font.setHintingPreference(QFont::PreferNoHinting);
    // The spacing replaces the font's pair kerning rather than adding to it,
    // as the print's typesetting has always done.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.01 * referencePixelSize);
    font.setKerning(false);

    QTextLayout layout(text, font);
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);

    // A segment is one line whatever it holds: Qt breaks at line and
    // paragraph separators even without wrapping, so the pieces it makes are
    // set one after the other on the same baseline.
    QList<QTextLine> lines;
    layout.beginLayout();
    double x = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e9);
        line.setPosition(QPointF(x, 0));
        x += line.horizontalAdvance();
        lines.append(line);
    }
    layout.endLayout();

    VerticalMetrics metrics{0, 0};
    bool anyRun = false;
    m_width = x * m_scale;
    for (const QTextLine& line : lines) {
        const QPointF toBaseline(0, line.y() + line.ascent());
        for (QGlyphRun run : line.glyphRuns()) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions) p -= toBaseline;
            run.setPositions(positions);
            const VerticalMetrics m = metricsOf(run.rawFont());
            metrics.ascent = anyRun ? std::max(metrics.ascent, m.ascent) : m.ascent;
            metrics.descent = anyRun ? std::max(metrics.descent, m.descent) : m.descent;
            anyRun = true;
            m_runs.append(run);
        }
    }
    if (!anyRun) metrics = metricsOf(QRawFont::fromFont(font));
    m_ascent = metrics.ascent * m_scale;
    m_descent = metrics.descent * m_scale;
}

void ShapedLine::drawFill(QPainter& painter, const QPointF& origin, const QColor& color) const {
    painter.save();
    painter.translate(origin);
    painter.scale(m_scale, m_scale);
    painter.setPen(color);
    for (const QGlyphRun& run : m_runs) painter.drawGlyphRun(QPointF(0, 0), run);
    painter.restore();
}

QPainterPath ShapedLine::outline(const QPointF& origin) const {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);  // glyph contours are non-zero filled
    for (const QGlyphRun& run : m_runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            path.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i]));
    }
    QTransform transform;
    transform.translate(origin.x(), origin.y());
    transform.scale(m_scale, m_scale);
    return transform.map(path);
}

}  // namespace velmora
