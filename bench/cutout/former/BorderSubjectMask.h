#pragma once

#include <optional>

#include <opencv2/core.hpp>

namespace former {

// The background remover before the learned model, kept as the quality
// bench's baseline. Finds the subjects of a picture: the pixels that stand clearly apart from a
// background seeded at the picture's border.
//
// `rgba` is CV_8UC4, straight alpha. Returns an alpha mask (CV_8U, same size,
// 0 outside every subject), or nothing when no subject stands out.
std::optional<cv::Mat> findSubjectMask(const cv::Mat& rgba);

}  // namespace former
