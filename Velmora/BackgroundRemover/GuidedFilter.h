#pragma once

#include <opencv2/core.hpp>

namespace velmora {

// Edge-aware smoothing of `input` (CV_32F) steered by all three colour
// channels of `guide` (CV_8UC4, its alpha ignored): the result follows the
// guide's edges, also between two colours of equal brightness, which turns a
// coarse mask into one that hugs the subject's outline.
// The local linear models are fitted on a copy `subsample` times smaller
// (radius in full-size pixels) and applied at full size, which keeps time
// and memory near those of the small copy.
cv::Mat colourGuidedFilter(const cv::Mat& guide, const cv::Mat& input, int radius, double epsilon, int subsample = 1);

}  // namespace velmora
