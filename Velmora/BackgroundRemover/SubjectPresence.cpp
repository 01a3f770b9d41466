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
// Faint: no more than what empty pictures show. Certain: what every clear
// subject reaches somewhere.
constexpr float kFaint = 0.25f, kCertain = 0.9f;
// Doubtful pixels per confident one. A clear answer has only its outline in
// doubt, a few per hundred; on a busy background as many as there are
// subject pixels.
constexpr double kMaxDoubt = 0.5;

cv::Mat visibleAt(const cv::Mat& sourceAlpha, cv::Size size) {
    cv::Mat visible;
    cv::resize(sourceAlpha, visible, size, 0, 0, cv::INTER_AREA);
    return visible > 127;
}

}  // namespace

bool hasSubject(const cv::Mat& probability, const cv::Mat& sourceAlpha) {
    CV_Assert(probability.type() == CV_32F && sourceAlpha.type() == CV_8U);
    const cv::Mat visible = visibleAt(sourceAlpha, probability.size());
    const int seen = cv::countNonZero(visible);
    if (seen == 0) return false;
    const int subject = cv::countNonZero((probability > kConfident) & visible);
    const double share = double(subject) / double(seen);
    return share >= kMinShare && share <= kMaxShare;
}

bool wantsFinerLook(const cv::Mat& probability, const cv::Mat& sourceAlpha) {
    CV_Assert(probability.type() == CV_32F && sourceAlpha.type() == CV_8U);
    const cv::Mat visible = visibleAt(sourceAlpha, probability.size());
    double peak = 0;
    cv::minMaxLoc(probability, nullptr, &peak, nullptr, nullptr, visible);
    if (peak < kFaint) return false;
    if (peak < kCertain) return true;
    const int confident = cv::countNonZero((probability > kConfident) & visible);
    const int doubtful = cv::countNonZero((probability > 0.1f) & (probability < 0.9f) & visible);
    return doubtful > kMaxDoubt * confident;
}

}  // namespace velmora
