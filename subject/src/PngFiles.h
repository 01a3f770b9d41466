#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace velmora::subject {

// The model program's two files, through libpng alone: OpenCV's image codecs
// would load some hundred more libraries at every start.

// The picture at `path` as 8-bit BGR (CV_8UC3, transparency flattened onto
// black by libpng), or an empty matrix when it is not a readable PNG.
cv::Mat readPicture(const std::string& path);

// Writes `values` (CV_16U, one channel) as a 16-bit grey PNG whose samples
// are the values unchanged. False when the file cannot be written.
bool writeGrey16(const cv::Mat& values, const std::string& path);

}  // namespace velmora::subject
