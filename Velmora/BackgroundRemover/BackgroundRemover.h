#pragma once

#include <QImage>

#include <stop_token>

namespace velmora {

// Lifts every subject of a picture onto a transparent background.
namespace BackgroundRemover {

// Returns a picture of the same size (RGBA, premultiplied) in which every
// pixel outside the subjects is fully transparent, subject pixels keep their
// colour and the outline is soft where the picture's is, with the old
// background's colour taken out of it. The source's own transparency stays.
// The subjects come from the learned model in bin/ (SubjectModel); what it
// cut out of a subject's inside is kept unless the picture shows the
// backdrop there (EnclosedParts). The model looks again in finer detail, at
// about four times the cost, when its first answer is unsure (a loud, busy
// background) or cut a large part out of the subject's inside (a light
// label).
// Throws AppError::noSubject when the model finds no subject or only the
// whole picture, AppError::cannotSave when the result cannot be made, the
// model's errors (SubjectModel) unchanged, and Cancelled once `stop` is
// stopped. Blocks its thread; keeps no state.
QImage removeBackground(const QImage& image, std::stop_token stop = {});

}  // namespace BackgroundRemover

}  // namespace velmora
