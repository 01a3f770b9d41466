#pragma once

#include <opencv2/core.hpp>

namespace velmora {

// Whether the model's probability map shows a subject: some of the visible
// picture is confidently foreground, but not all of it (a subject filling
// the whole frame leaves nothing to cut away).
// `probability` is CV_32F 0...1 at the model's size; `sourceAlpha` CV_8U at
// the picture's size (what is already transparent does not count).
bool hasSubject(const cv::Mat& probability, const cv::Mat& sourceAlpha);

}  // namespace velmora
