#include "Velmora/BackgroundRemover/BackgroundRemover.h"

#include <QColorSpace>

#include <opencv2/core.hpp>

#include "Velmora/Basics/AppError.h"
#include "Velmora/BackgroundRemover/SubjectMask.h"

namespace velmora {

namespace BackgroundRemover {

QImage removeBackground(const QImage& image) {
    if (image.isNull()) throw AppError::noSubject();
    QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
    if (straight.isNull()) throw AppError::cannotSave();
    const cv::Mat rgba(straight.height(), straight.width(), CV_8UC4, straight.bits(), size_t(straight.bytesPerLine()));

    const std::optional<cv::Mat> mask = findSubjectMask(rgba);
    if (!mask) throw AppError::noSubject();

    QImage result(straight.size(), QImage::Format_RGBA8888);
    if (result.isNull()) throw AppError::cannotSave();
    result.setColorSpace(image.colorSpace());
    for (int y = 0; y < straight.height(); ++y) {
        const uchar* src = straight.constScanLine(y);
        const uchar* a = mask->ptr<uchar>(y);
        uchar* dst = result.scanLine(y);
        for (int x = 0; x < straight.width(); ++x) {
            dst[4 * x + 0] = src[4 * x + 0];
            dst[4 * x + 1] = src[4 * x + 1];
            dst[4 * x + 2] = src[4 * x + 2];
            dst[4 * x + 3] = a[x];
        }
    }
    QImage premultiplied = result.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (premultiplied.isNull()) throw AppError::cannotSave();
    return premultiplied;
}

}  // namespace BackgroundRemover

}  // namespace velmora
