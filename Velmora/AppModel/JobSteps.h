#pragma once

#include "Velmora/AppModel/JobContext.h"
#include "Velmora/AppModel/Phase.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <optional>

namespace velmora {

class ResultFiles;

// The work of the jobs other than the print. Each runs on the job's own
// thread, blocks while tools work, shows its steps through the context and
// throws on failure (Cancelled when the job was cancelled).
namespace JobSteps {

// The AI upscale: pre-scaled so that the fourfold result stays within the
// pixel limit (and, for a print, about twice the size it needs), upscaled,
// and loaded back.
QImage upscaled(const JobContext& context, const QImage& image, std::optional<double> needScale);

// A picture of which only a part may have been made: `image` fills `part`
// of a picture of `whole` pixels.
struct Partial {
    QImage image;
    QRect part;
    QSize whole;

    static Partial of(const QImage& image) { return {image, image.rect(), image.size()}; }
};

// The part of a picture of `size` that shows when it covers `canvas` around
// `focus` (as placed does), `margin` pixels wider on every side within the
// picture.
QRect shownPart(QSize size, QSize canvas, QPointF focus, int margin);

// The AI upscale of a picture that is to cover `canvas` around `focus`: the
// same pre-scale, but only the part that shows is enlarged, with the context
// around it that makes it come out as it does in the whole enlargement.
Partial upscaledShown(const JobContext& context, const QImage& image, double needScale, QSize canvas, QPointF focus);

Output enlarge(const JobContext& context, int factor);
Output saveCutout(const JobContext& context);
Output vectorize(const JobContext& context);

// Places the job's staged result files, records them with the job and
// returns every placed path, the result first and then its companions.
QStringList placeResults(const JobContext& context, ResultFiles& result);
// The same, returning the result's path alone.
QString placeResult(const JobContext& context, ResultFiles& result);

// The factor the picture is shrunk by before the fourfold upscale.
double preScale(QSize image, std::optional<double> needScale);

// The picture placed on a new bitmap of `canvas` pixels with high
// interpolation quality: covering it around the focus (0…1 from the top
// left) when `cover`, else whole and centred; the rest white, or transparent
// when `transparent`. Throws AppError::cannotSave when no bitmap can be made.
QImage placed(const QImage& image, QSize canvas, bool cover, QPointF focus, bool transparent);
// The same for a picture of which only a part was made.
QImage placed(const Partial& picture, QSize canvas, bool cover, QPointF focus, bool transparent);

// Covering `size` and centred.
QImage drawnCovering(const QImage& image, QSize size);

// The size of a file as shown to the user ("2.4 MB"); "0 bytes" when it
// cannot be read.
QString fileSize(const QString& path);

// "1024 × 768px"
QString pixelSize(QSize size);

}  // namespace JobSteps

}  // namespace velmora
