#pragma once

#include <opencv2/core.hpp>

#include <stop_token>

namespace velmora {

// The learned subject model, run by bin/velmora-subject with the weights in
// bin/models (their licence keeps them out of this process).
namespace SubjectModel {

// How closely the model looks: the side of the square picture it sees. The
// network was trained at 1024 px; at 512 px it costs a quarter and is as good
// on all but loud, busy pictures.
enum class Detail { normal = 512, fine = 1024 };

// Probability (CV_32F, 0...1, square of the detail's side) that each pixel of
// `rgba` (CV_8UC4, straight alpha, any size; stretched to the square) belongs
// to a subject. Transparent parts are shown to the model as white.
// Throws AppError::toolMissing when the program is missing,
// AppError::toolMessage with the reason when the model is missing, damaged or
// fails, Cancelled when `stop` was stopped; no child process outlives the call.
cv::Mat subjectProbability(const cv::Mat& rgba, Detail detail = Detail::normal, std::stop_token stop = {});

}  // namespace SubjectModel

}  // namespace velmora
