#include "Velmora/BackgroundRemover/SubjectPresence.h"

#include <opencv2/imgproc.hpp>

namespace velmora {

namespace {

// On an empty picture the model stays far below one half everywhere (under
// 0.25 on uniform, gradient and fractal-noise pictures); a real subject is
// near one over thousands of pixels.
constexpr float kConfident = 0.5f;
constexpr double kMinShare = 0.001;
constexpr double kMaxShare = 0.99;

}  // namespace

bool hasSubject(const cv::Mat& probability, const cv::Mat& sourceAlpha) {
    CV_Assert(probability.type() == CV_32F && sourceAlpha.type() == CV_8U);
    cv::Mat visible;
    cv::resize(sourceAlpha, visible, probability.size(), 0, 0, cv::INTER_AREA);
    visible = visible > 127;
    const int seen = cv::countNonZero(visible);
    if (seen == 0) return false;
    const int subject = cv::countNonZero((probability > kConfident) & visible);
    const double share = double(subject) / double(seen);
    return share >= kMinShare && share <= kMaxShare;
}

}  // namespace velmora
