/*
 * Runs the non-print job steps and the JobContext parts that need other headers. Enlargement,
 * cutout saving and SVG tracing each stage their work in a temporary WorkFolder, call check()
 * before and after a tool runs, place their files through ResultFiles so the context records them,
 * and describe the result in an Output. preScale, shownPart and placed share one geometry: the
 * picture is scaled by the larger (cover) or smaller (fit) of the canvas-to-picture ratios and
 * offset by the focus times the space left over, so shownPart predicts exactly which pixels placed
 * will draw.
 */
#include "Velmora/AppModel/JobSteps.h"

#include "Velmora/AppModel/RemainingTime.h"
#include "Velmora/AppModel/Texts.h"
#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/Basics/ResultFiles.h"
#include "Velmora/Basics/UpscalePlan.h"
#include "Velmora/Basics/WorkFolder.h"
#include "Velmora/BundledTools/Upscaler.h"
#include "Velmora/BundledTools/Vectorizer.h"
#include "Velmora/platform/Bitmap.h"
#include "Velmora/platform/Cancellation.h"

#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace velmora {

// Turns a stop request into the Cancelled exception that unwinds the job's steps.
void JobContext::check() const { throwIfCancelled(m_stop); }

// Each returned callback owns one shared estimate started now, so calls made through the same
// callback build one timeline; the mutex is there because tools may report from any thread, and
// show is called outside the lock.
std::function<void(double)> JobContext::timedProgress(const QString& text) const {
    struct Estimate {
        std::mutex lock;
        RemainingTime time{RemainingTime::Clock::now()};
    };
    return [show = m_progress, text, estimate = std::make_shared<Estimate>()](double fraction) {
        QString left;
        {
            const std::lock_guard guard(estimate->lock);
            left = estimate->time.at(fraction, RemainingTime::Clock::now());
        }
        if (show) show(text, fraction, left);
    };
}

namespace JobSteps {

namespace {

// More paths than this make an SVG slow to edit and usually mean a photo.
constexpr int manyPaths = 2000;

// Pixels the CPU upscaler reads around what it enlarges: a part with this
// much context comes out as in the whole enlargement, within a level. One
// more pixel for the smooth drawing onto the canvas.
constexpr int upscalerContext = 96 + 1;

// The picture drawn onto a fresh transparent bitmap of its own size, at scale 1.
QImage redrawn(const QImage& image) { return drawnCovering(image, image.size()); }

// The pre-scaled picture's `part` (whole when empty) enlarged four times.
Partial upscaledPart(const JobContext& context, const QImage& image, std::optional<double> needScale,
                     const std::optional<std::pair<QSize, QPointF>>& cover) {
    // The shrunk copy is written to a temporary PNG, the upscaler reads it and writes a fourfold
    // PNG, and the result is loaded and converted to sRGB.
    context.update(ModelTexts::upscaling, 0.0);
    WorkFolder folder;
    const QString input = folder.filePath(QStringLiteral("in.png"));
    const QString output = folder.filePath(QStringLiteral("out.png"));

    const double s = preScale(image.size(), needScale);
    // Each side keeps at least one pixel, e.g. 1000×800 at 0.5 becomes 500×400.
    const QSize scaled(std::max(1, int(s * image.width())), std::max(1, int(s * image.height())));
    QImage small = drawnCovering(image, scaled);
    // Only when a cover target is given is the input cut down to the part that will show plus the
    // upscaler's context margin; otherwise the whole shrunk picture goes in.
    const QRect part =
        cover ? shownPart(scaled, cover->first, cover->second, upscalerContext) : QRect(QPoint(0, 0), scaled);
    if (part != small.rect()) small = small.copy(part);
    ImageFile::writePNG(small, input, std::nullopt, ImageFile::Compression::fast);
    // The shrunk copy's pixels are released before the long tool run.
    small = QImage();

    context.check();
    Upscaler::upscale(input, output, context.timedProgress(ModelTexts::upscaling), context.stop());
    context.check();
    // Part and whole are both multiplied by four to match the upscaler's output, e.g. part
    // (10,20,100×50) of 500×400 becomes (40,80,400×200) of 2000×1600.
    return {Bitmap::toSrgb(ImageFile::load(output)), QRect(4 * part.topLeft(), 4 * part.size()), 4 * scaled};
}

}  // namespace

// Every placed path is recorded with the context, so a job that ends cancelled can remove all of
// them.
QStringList placeResults(const JobContext& context, ResultFiles& result) {
    const QStringList files = result.place();
    for (const QString& file : files) context.placed(file);
    return files;
}

QString placeResult(const JobContext& context, ResultFiles& result) { return placeResults(context, result).first(); }

// The limit keeps the fourfold result within UpscalePlan::maxPixels: (s·w)·(s·h)·16 must not
// exceed it, and s is never above 1. A requested scale is halved and held at 0.25 or more, so
// needScale 1.2 gives 0.6 and 0.3 gives 0.25, but the limit always wins.
double preScale(QSize image, std::optional<double> needScale) {
    const double pixels = double(image.width()) * double(image.height());
    const double limit = std::min(std::sqrt(double(UpscalePlan::maxPixels) / (pixels * 16)), 1.0);
    if (!needScale) return limit;
    return std::min(limit, std::max(*needScale / 2, 0.25));
}

// Example: size 100×100, canvas 200×100, focus (0.5,0.5), margin 0: scale 2, origin (0,−50),
// giving left 0, top 25, right 100, bottom 75, so (0,25,100×50). The margin widens each side but
// is clamped to the picture.
QRect shownPart(QSize size, QSize canvas, QPointF focus, int margin) {
    const double scale = std::max(double(canvas.width()) / size.width(), double(canvas.height()) / size.height());
    const QPointF origin(focus.x() * (canvas.width() - scale * size.width()),
                         focus.y() * (canvas.height() - scale * size.height()));
    const int left = std::max(0, int(std::floor(-origin.x() / scale)) - margin);
    const int top = std::max(0, int(std::floor(-origin.y() / scale)) - margin);
    const int right = std::min(size.width(), int(std::ceil((canvas.width() - origin.x()) / scale)) + margin);
    const int bottom = std::min(size.height(), int(std::ceil((canvas.height() - origin.y()) / scale)) + margin);
    // A part that comes out empty falls back to the whole picture.
    if (right <= left || bottom <= top) return QRect(QPoint(0, 0), size);
    return QRect(left, top, right - left, bottom - top);
}

Partial upscaledShown(const JobContext& context, const QImage& image, double needScale, QSize canvas, QPointF focus) {
    return upscaledPart(context, image, needScale, std::pair(canvas, focus));
}

QImage placed(const QImage& image, QSize canvas, bool cover, QPointF focus, bool transparent) {
    return placed(Partial::of(image), canvas, cover, focus, transparent);
}

// The part is drawn where it lies within the whole, so a Partial lands exactly as the complete
// picture would. Fit mode ignores the focus and centres: a 200×100 picture on 100×100 gets scale
// 0.5, is drawn 100×50 and starts at (0,25).
QImage placed(const Partial& picture, QSize canvas, bool cover, QPointF focus, bool transparent) {
    QImage bitmap = Bitmap::create(canvas.width(), canvas.height(), transparent ? Qt::transparent : Qt::white);
    const QSize whole = picture.whole;
    // Failing to create the bitmap, an empty picture or an empty whole all throw cannotSave before
    // any painting.
    if (bitmap.isNull() || picture.image.isNull() || whole.isEmpty()) throw AppError::cannotSave();
    const double rx = double(canvas.width()) / whole.width();
    const double ry = double(canvas.height()) / whole.height();
    const double scale = cover ? std::max(rx, ry) : std::min(rx, ry);
    const QSizeF drawn(scale * whole.width(), scale * whole.height());
    const QPointF at = cover ? focus : QPointF(0.5, 0.5);
    const QPointF origin(at.x() * (canvas.width() - drawn.width()), at.y() * (canvas.height() - drawn.height()));
    const QRect part = picture.part;
    QPainter painter;
    if (!painter.begin(&bitmap)) throw AppError::cannotSave();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Bitmap::draw(painter,
                 QRectF(origin + scale * QPointF(part.topLeft()), QSizeF(scale * part.width(), scale * part.height())),
                 picture.image);
    // A painter that fails to begin or end also throws cannotSave, so a half-drawn bitmap is never
    // returned.
    if (!painter.end()) throw AppError::cannotSave();
    return bitmap;
}

QImage drawnCovering(const QImage& image, QSize size) { return placed(image, size, true, QPointF(0.5, 0.5), true); }

// A missing file reads as 0 bytes; sizes use SI units (1000 bytes per kB), one decimal, in the C
// locale.
QString fileSize(const QString& path) {
    const QFileInfo info(path);
    const qint64 bytes = info.exists() ? info.size() : 0;
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString pixelSize(QSize size) { return QStringLiteral("%1 × %2px").arg(size.width()).arg(size.height()); }

QImage upscaled(const JobContext& context, const QImage& image, std::optional<double> needScale) {
    return upscaledPart(context, image, needScale, std::nullopt).image;
}

// The job's image must be present, since it is dereferenced. The upscaler always enlarges fourfold
// from the pre-scaled copy, so the result is redrawn to the exact target whenever it differs:
// factor 2 on 1000×800 with pre-scale 1 gives 4000×3200, redrawn to 2000×1600. The file name gets
// the job prefix and "_<factor>x".
Output enlarge(const JobContext& context, int factor) {
    const Job& job = context.job();
    ResultFiles result(job.source.url, job.prefix + QStringLiteral("_%1x").arg(factor), QStringLiteral("png"));
    QImage up = upscaled(context, *job.image, std::nullopt);
    const QSize target(factor * job.image->width(), factor * job.image->height());
    if (up.size() != target) {
        context.update(ModelTexts::adjustingSize);
        up = drawnCovering(up, target);
    }
    // This check comes before anything is written under a result name.
    context.check();

    ImageFile::writePNG(up, result.staging(QStringLiteral("png")));
    const QString file = placeResult(context, result);

    Output output;
    output.url = file;
    output.kind = job.usesCutout ? Output::Kind::transparent : Output::Kind::compare;
    output.image = up;
    output.summary = pixelSize(up.size());
    output.facts = {pixelSize(up.size()),
                    ModelTexts::timesSourcePrefix + QString::number(factor) + ModelTexts::timesSourceSuffix};
    if (job.usesCutout) output.facts.append(ModelTexts::transparentBackground);
    output.facts.append(fileSize(file));
    return output;
}

// Writes the job's image unchanged under the cutout marker; the cancellation check comes before
// writing, so a cancelled job stages nothing.
Output saveCutout(const JobContext& context) {
    const Job& job = context.job();
    ResultFiles result(job.source.url, ModelTexts::cutoutMarker, QStringLiteral("png"));
    context.update(ModelTexts::saving);
    context.check();
    ImageFile::writePNG(*job.image, result.staging(QStringLiteral("png")));
    const QString file = placeResult(context, result);

    Output output;
    output.url = file;
    output.kind = Output::Kind::transparent;
    output.image = *job.image;
    output.summary = ModelTexts::transparentPng;
    output.facts = {pixelSize(job.image->size()), ModelTexts::transparentPng, fileSize(file)};
    return output;
}

// The picture is redrawn into a fresh PNG for the vectorizer, and the traced SVG is adopted as the
// result rather than rewritten. The path count is read from the placed file, and more than 2000
// paths adds a warning to the output.
Output vectorize(const JobContext& context) {
    const Job& job = context.job();
    ResultFiles result(job.source.url, QString(), QStringLiteral("svg"));
    context.update(ModelTexts::convertingToSvg);
    WorkFolder folder;
    const QString input = folder.filePath(QStringLiteral("in.png"));
    const QString traced = folder.filePath(QStringLiteral("out.svg"));
    ImageFile::writePNG(redrawn(*job.image), input, std::nullopt, ImageFile::Compression::fast);

    context.check();
    Vectorizer::vectorize(input, traced, job.vectorColor, job.vectorDetail, context.stop());
    context.check();

    result.adopt(QStringLiteral("svg"), traced);
    const QString file = placeResult(context, result);

    const int count = Vectorizer::pathCount(file);
    const QString size = fileSize(file);
    Output output;
    output.url = file;
    output.kind = Output::Kind::vector;
    output.summary = ModelTexts::svgSummaryPrefix + QString::number(count) + ModelTexts::svgSummaryMiddle + size;
    if (count > manyPaths)
        output.warning = ModelTexts::svgTooManyPrefix + QString::number(count) + ModelTexts::svgTooManySuffix;
    output.facts = {ModelTexts::piecesPrefix + QString::number(count) + ModelTexts::piecesSuffix, size,
                    ModelTexts::svgEditable};
    return output;
}

}  // namespace JobSteps

}  // namespace velmora
