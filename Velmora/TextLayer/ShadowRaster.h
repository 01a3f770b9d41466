#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace velmora {

// A soft drop shadow as a blurred raster, the way a drawing context casts it:
// the shape's coverage, blurred with a Gaussian, in one colour.
namespace ShadowRaster {

// Blurs an 8-bit coverage mask in place with a Gaussian of `sigma` pixels
// (three box passes).
void blur(QImage& mask, double sigma);

// Casts the shadow of `shape` (painter units) moved by `offset`, blurred by
// `blurRadius` (painter units, a Gaussian of half that deviation), in
// `color` (its alpha is the shadow's opacity). Only the part inside `clip`
// is rasterised, at the painter's device resolution (finer for vector
// devices, bounded in size).
void cast(QPainter& painter, const QPainterPath& shape, const QPointF& offset, double blurRadius, const QColor& color,
          const QRectF& clip);

}  // namespace ShadowRaster

}  // namespace velmora
