#pragma once

#include "Velmora/AppModel/JobContext.h"
#include "Velmora/AppModel/Phase.h"

#include <QImage>
#include <QSize>
#include <optional>

namespace velmora {

// The work of the jobs other than the print. Each runs on the job's own
// thread, blocks while tools work, shows its steps through the context and
// throws on failure (Cancelled when the job was cancelled).
namespace JobSteps {

// The AI upscale: pre-scaled so that the fourfold result stays within the
// pixel limit (and, for a print, about twice the size it needs), upscaled,
// and loaded back.
QImage upscaled(const JobContext& context, const QImage& image, std::optional<double> needScale);

Output enlarge(const JobContext& context, int factor);
Output saveCutout(const JobContext& context);
Output vectorize(const JobContext& context);

// The factor the picture is shrunk by before the fourfold upscale.
double preScale(QSize image, std::optional<double> needScale);

// The picture drawn into a new bitmap of `size`, covering it and centred,
// with high interpolation quality. Throws AppError::cannotSave when no
// bitmap can be made.
QImage drawnCovering(const QImage& image, QSize size);

// The size of a file as shown to the user ("2.4 MB"); "0 bytes" when it
// cannot be read.
QString fileSize(const QString& path);

// "1024 × 768px"
QString pixelSize(QSize size);

} // namespace JobSteps

} // namespace velmora
