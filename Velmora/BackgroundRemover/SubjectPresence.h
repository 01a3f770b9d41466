#pragma once

#include <opencv2/core.hpp>

namespace velmora {

// Whether the model's probability map shows a subject: some of the visible
// picture is confidently foreground, but not all of it (a subject filling
// the whole frame leaves nothing to cut away).
// `probability` is CV_32F 0...1 at the model's size; `sourceAlpha` CV_8U at
// the picture's size (what is already transparent does not count).
bool hasSubject(const cv::Mat& probability, const cv::Mat& sourceAlpha);

// Whether the model, looking at normal detail, was too unsure for its answer
// to be kept, so that a finer look is worth its time: something stands out
// but nothing near certainty, or the doubtful band around the subject is
// wide beside the subject itself (a loud, busy background). Nothing
// standing out at all is no reason: that is an empty picture.
// Arguments as for hasSubject.
bool wantsFinerLook(const cv::Mat& probability, const cv::Mat& sourceAlpha);

}  // namespace velmora
