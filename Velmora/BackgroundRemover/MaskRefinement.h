#pragma once

#include <opencv2/core.hpp>

namespace velmora {

// Brings the model's low-resolution subject probability to the picture's full
// size so that its outline follows the picture's own edges: upsampled, then
// steered by the picture's colours with a guided filter whose windows reach
// across the model's blurred rim, so soft and thin edges come from the
// picture, not the model.
//
// `probability` is CV_32F 0...1 at any size; `rgba` CV_8UC4. Returns the
// alpha (CV_32F, 0...1, rgba's size): exactly 0 well outside, exactly 1 well
// inside, partial only along the outline.
cv::Mat refineMask(const cv::Mat& probability, const cv::Mat& rgba);

}  // namespace velmora
