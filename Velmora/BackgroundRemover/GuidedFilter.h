#pragma once

#include <opencv2/core.hpp>

namespace velmora {

// Edge-aware smoothing of `input` (CV_32F) steered by `guide` (CV_32F grey,
// 0..1): the result follows the guide's edges, which turns a coarse mask into
// one that hugs the subject's outline.
cv::Mat guidedFilter(const cv::Mat& guide, const cv::Mat& input, int radius, double epsilon);

}  // namespace velmora
