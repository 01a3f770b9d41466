#pragma once

#include <opencv2/core.hpp>

namespace cutoutbench {

// How well a cut-out's alpha matches the truth (both CV_8U, same size).
struct Quality {
    double iou = 0;             // intersection over union of alpha > 127
    double alphaError = 0;      // mean |alpha - truth| over the picture, 0...1
    double edgeError = 0;       // the same within 3 px of the true outline
    double keptBackground = 0;  // share of the true background left with alpha > 127
    double lostSubject = 0;     // share of the true subject left with alpha <= 127
};

Quality measure(const cv::Mat& alpha, const cv::Mat& truth);

}  // namespace cutoutbench
