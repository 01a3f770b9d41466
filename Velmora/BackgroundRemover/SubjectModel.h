#pragma once

#include <opencv2/core.hpp>

#include <stop_token>

namespace velmora {

// The learned subject model, run by bin/velmora-subject with the weights in
// bin/models (their licence keeps them out of this process).
namespace SubjectModel {

// Side of the square picture the model looks at.
constexpr int kSide = 512;

// Probability (CV_32F, 0...1, kSide x kSide) that each pixel of `rgba`
// (CV_8UC4, straight alpha, any size; stretched to the square) belongs to a
// subject. Transparent parts are shown to the model as white.
// Throws AppError::toolMissing when the program is missing,
// AppError::toolMessage with the reason when the model is missing, damaged or
// fails, Cancelled when `stop` was stopped; no child process outlives the call.
cv::Mat subjectProbability(const cv::Mat& rgba, std::stop_token stop = {});

}  // namespace SubjectModel

}  // namespace velmora
