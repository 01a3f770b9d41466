#include "Velmora/BackgroundRemover/BackgroundRemover.h"

#include <QColorSpace>

#include <opencv2/imgproc.hpp>

#include "Velmora/Basics/AppError.h"
#include "Velmora/BackgroundRemover/EnclosedParts.h"
#include "Velmora/BackgroundRemover/ForegroundColours.h"
#include "Velmora/BackgroundRemover/MaskRefinement.h"
#include "Velmora/BackgroundRemover/SubjectModel.h"
#include "Velmora/BackgroundRemover/SubjectPresence.h"
#include "Velmora/platform/Cancellation.h"

namespace velmora {

namespace BackgroundRemover {

namespace {

// Share of the picture: a label on a product, not a stray speck.
constexpr double kLargeEnclosedPart = 0.005;

}  // namespace

QImage removeBackground(const QImage& image, std::stop_token stop) {
    if (image.isNull()) throw AppError::noSubject();
    QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
    if (straight.isNull()) throw AppError::cannotSave();
    const cv::Mat rgba(straight.height(), straight.width(), CV_8UC4, straight.bits(), size_t(straight.bytesPerLine()));
    cv::Mat sourceAlpha;
    cv::extractChannel(rgba, sourceAlpha, 3);
    if (cv::countNonZero(sourceAlpha) == 0) throw AppError::noSubject();

    const cv::Mat first = SubjectModel::subjectProbability(rgba, SubjectModel::Detail::normal, stop);
    const EnclosedParts firstParts = keepEnclosedParts(first, rgba);
    cv::Mat probability = firstParts.probability;
    if (wantsFinerLook(first, sourceAlpha)) {
        throwIfCancelled(stop);
        probability = keepEnclosedParts(SubjectModel::subjectProbability(rgba, SubjectModel::Detail::fine, stop), rgba)
                          .probability;
    } else if (firstParts.keptShare >= kLargeEnclosedPart) {
        // A large part of the subject's inside taken for backdrop: the first
        // look misread the subject, and the finer one may read it better. It
        // adds to the first answer rather than replacing it, since it also
        // misreads a subject cut by the border more often.
        throwIfCancelled(stop);
        const cv::Mat finer =
            keepEnclosedParts(SubjectModel::subjectProbability(rgba, SubjectModel::Detail::fine, stop), rgba)
                .probability;
        cv::resize(probability, probability, finer.size(), 0, 0, cv::INTER_LINEAR);
        probability = cv::max(probability, finer);
    }
    if (!hasSubject(probability, sourceAlpha)) throw AppError::noSubject();
    throwIfCancelled(stop);

    cv::Mat alpha = refineMask(probability, rgba), kept;
    sourceAlpha.convertTo(kept, CV_32F, 1.0 / 255.0);
    alpha = alpha.mul(kept);
    const cv::Mat colours = decontaminateEdges(rgba, alpha);
    throwIfCancelled(stop);

    QImage result(straight.size(), QImage::Format_RGBA8888);
    if (result.isNull()) throw AppError::cannotSave();
    result.setColorSpace(image.colorSpace());
    for (int y = 0; y < straight.height(); ++y) {
        const cv::Vec4b* src = colours.ptr<cv::Vec4b>(y);
        const float* a = alpha.ptr<float>(y);
        uchar* dst = result.scanLine(y);
        for (int x = 0; x < straight.width(); ++x) {
            dst[4 * x + 0] = src[x][0];
            dst[4 * x + 1] = src[x][1];
            dst[4 * x + 2] = src[x][2];
            dst[4 * x + 3] = cv::saturate_cast<uchar>(a[x] * 255.0f);
        }
    }
    QImage premultiplied = result.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (premultiplied.isNull()) throw AppError::cannotSave();
    return premultiplied;
}

}  // namespace BackgroundRemover

}  // namespace velmora
