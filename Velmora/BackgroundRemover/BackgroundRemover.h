#pragma once

#include <QImage>

namespace velmora {

// Lifts every subject of a picture onto a transparent background.
namespace BackgroundRemover {

// Returns a picture of the same size (RGBA, premultiplied) in which every
// pixel outside the subjects is fully transparent and subject pixels keep
// their colour. Throws AppError::noSubject when nothing stands apart from the
// background, AppError::cannotSave when the result cannot be made.
// Blocks its thread; keeps no state.
QImage removeBackground(const QImage& image);

}  // namespace BackgroundRemover

}  // namespace velmora
