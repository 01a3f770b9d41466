#include "Velmora/BackgroundRemover/BackgroundRemover.h"

#include <QColorSpace>

#include <opencv2/imgproc.hpp>

#include "Velmora/Basics/AppError.h"
#include "Velmora/BackgroundRemover/ForegroundColours.h"
#include "Velmora/BackgroundRemover/MaskRefinement.h"
#include "Velmora/BackgroundRemover/SubjectModel.h"
#include "Velmora/BackgroundRemover/SubjectPresence.h"
#include "Velmora/platform/Cancellation.h"

namespace velmora {

namespace BackgroundRemover {

QImage removeBackground(const QImage& image, std::stop_token stop) {
    if (image.isNull()) throw AppError::noSubject();
    QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
    if (straight.isNull()) throw AppError::cannotSave();
    const cv::Mat rgba(straight.height(), straight.width(), CV_8UC4, straight.bits(), size_t(straight.bytesPerLine()));
    cv::Mat sourceAlpha;
    cv::extractChannel(rgba, sourceAlpha, 3);
    if (cv::countNonZero(sourceAlpha) == 0) throw AppError::noSubject();

    cv::Mat probability = SubjectModel::subjectProbability(rgba, SubjectModel::Detail::normal, stop);
    if (wantsFinerLook(probability, sourceAlpha))
        probability = SubjectModel::subjectProbability(rgba, SubjectModel::Detail::fine, stop);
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
