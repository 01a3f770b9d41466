#pragma once

#include <opencv2/core.hpp>

namespace velmora {

// Removes the old background's colour from the semi-transparent rim of a
// cut-out: each partly covered pixel gets the subject colour F that, mixed
// with the nearby background B at its alpha, gives the pixel seen
// (I = aF + (1-a)B). F and B are estimated by blur-fusion: local
// alpha-weighted means, corrected towards the observed pixel, first over a
// wide then over a narrow window.
//
// `rgba` is CV_8UC4 (its alpha ignored), `alpha` CV_32F 0...1 of the same size.
// Returns the colours (CV_8UC4, alpha untouched) in which fully opaque pixels
// keep their value exactly; only pixels with 0 < alpha < 1 change.
cv::Mat decontaminateEdges(const cv::Mat& rgba, const cv::Mat& alpha);

}  // namespace velmora
