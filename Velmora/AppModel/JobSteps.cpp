#include "Velmora/AppModel/JobSteps.h"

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

namespace velmora {

void JobContext::check() const { throwIfCancelled(m_stop); }

namespace JobSteps {

namespace {

// More paths than this make an SVG slow to edit and usually mean a photo.
constexpr int manyPaths = 2000;

QImage redrawn(const QImage& image) { return drawnCovering(image, image.size()); }

}  // namespace

QString placeResult(const JobContext& context, ResultFiles& result) {
    const QStringList files = result.place();
    for (const QString& file : files) context.placed(file);
    return files.first();
}

double preScale(QSize image, std::optional<double> needScale) {
    const double pixels = double(image.width()) * double(image.height());
    const double limit = std::min(std::sqrt(double(UpscalePlan::maxPixels) / (pixels * 16)), 1.0);
    if (!needScale) return limit;
    return std::min(limit, std::max(*needScale / 2, 0.25));
}

QImage placed(const QImage& image, QSize canvas, bool cover, QPointF focus, bool transparent) {
    QImage bitmap = Bitmap::create(canvas.width(), canvas.height(), transparent ? Qt::transparent : Qt::white);
    if (bitmap.isNull() || image.isNull()) throw AppError::cannotSave();
    const double rx = double(canvas.width()) / image.width();
    const double ry = double(canvas.height()) / image.height();
    const double scale = cover ? std::max(rx, ry) : std::min(rx, ry);
    const QSizeF drawn(scale * image.width(), scale * image.height());
    const QPointF at = cover ? focus : QPointF(0.5, 0.5);
    const QPointF origin(at.x() * (canvas.width() - drawn.width()), at.y() * (canvas.height() - drawn.height()));
    QPainter painter;
    if (!painter.begin(&bitmap)) throw AppError::cannotSave();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Bitmap::draw(painter, QRectF(origin, drawn), image);
    if (!painter.end()) throw AppError::cannotSave();
    return bitmap;
}

QImage drawnCovering(const QImage& image, QSize size) { return placed(image, size, true, QPointF(0.5, 0.5), true); }

QString fileSize(const QString& path) {
    const QFileInfo info(path);
    const qint64 bytes = info.exists() ? info.size() : 0;
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString pixelSize(QSize size) { return QStringLiteral("%1 × %2px").arg(size.width()).arg(size.height()); }

QImage upscaled(const JobContext& context, const QImage& image, std::optional<double> needScale) {
    context.update(ModelTexts::upscaling, 0.0);
    WorkFolder folder;
    const QString input = folder.filePath(QStringLiteral("in.png"));
    const QString output = folder.filePath(QStringLiteral("out.png"));

    const double s = preScale(image.size(), needScale);
    const QSize scaled(std::max(1, int(s * image.width())), std::max(1, int(s * image.height())));
    ImageFile::writePNG(drawnCovering(image, scaled), input, std::nullopt, ImageFile::Compression::fast);

    context.check();
    Upscaler::upscale(input, output, context.progress(ModelTexts::upscaling), context.stop());
    context.check();
    return Bitmap::toSrgb(ImageFile::load(output));
}

Output enlarge(const JobContext& context, int factor) {
    const Job& job = context.job();
    ResultFiles result(job.source.url, job.prefix + QStringLiteral("_%1x").arg(factor), QStringLiteral("png"));
    QImage up = upscaled(context, *job.image, std::nullopt);
    const QSize target(factor * job.image->width(), factor * job.image->height());
    if (up.size() != target) {
        context.update(ModelTexts::adjustingSize);
        up = drawnCovering(up, target);
    }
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
