/*
 * Scores a cut-out's alpha against the truth: overlap and miss shares use both masks thresholded
 * at 127, and the alpha errors use the full 8-bit difference, over the whole picture and in a band
 * around the true outline.
 */
#include "QualityMetrics.h"

#include <opencv2/imgproc.hpp>

namespace cutoutbench {

Quality measure(const cv::Mat& alpha, const cv::Mat& truth) {
    CV_Assert(alpha.type() == CV_8U && truth.type() == CV_8U && alpha.size() == truth.size());
    const cv::Mat mine = alpha > 127, real = truth > 127;
    Quality q;
    const double inter = cv::countNonZero(mine & real), uni = cv::countNonZero(mine | real);
    // When neither mask holds a pixel, the cut-out matches the empty truth and scores 1.
    q.iou = uni > 0 ? inter / uni : 1.0;

    cv::Mat error;
    cv::absdiff(alpha, truth, error);
    q.alphaError = cv::mean(error)[0] / 255.0;
    const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7});
    cv::Mat grown, shrunk;
    cv::dilate(real, grown, disc);
    cv::erode(real, shrunk, disc);
    // Dilation minus erosion with a 7x7 disc leaves about 3 px on either side of the outline.
    const cv::Mat band = grown & ~shrunk;
    q.edgeError = cv::countNonZero(band) ? cv::mean(error, band)[0] / 255.0 : 0.0;

    const double background = cv::countNonZero(~real), subject = cv::countNonZero(real);
    q.keptBackground = background > 0 ? cv::countNonZero(mine & ~real) / background : 0.0;
    q.lostSubject = subject > 0 ? cv::countNonZero(~mine & real) / subject : 0.0;
    return q;
}

}  // namespace cutoutbench
