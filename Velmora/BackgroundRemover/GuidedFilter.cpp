#include "Velmora/BackgroundRemover/GuidedFilter.h"

#include <opencv2/imgproc.hpp>

namespace velmora {

cv::Mat guidedFilter(const cv::Mat& guide, const cv::Mat& input, int radius, double epsilon) {
    const cv::Size window(2 * radius + 1, 2 * radius + 1);
    auto mean = [&](const cv::Mat& m) {
        cv::Mat out;
        cv::boxFilter(m, out, CV_32F, window, cv::Point(-1, -1), true, cv::BORDER_REFLECT);
        return out;
    };
    const cv::Mat meanI = mean(guide), meanP = mean(input);
    const cv::Mat varI = mean(guide.mul(guide)) - meanI.mul(meanI);
    const cv::Mat covIP = mean(guide.mul(input)) - meanI.mul(meanP);
    const cv::Mat a = covIP / (varI + epsilon);
    const cv::Mat b = meanP - a.mul(meanI);
    return mean(a).mul(guide) + mean(b);
}

}  // namespace velmora
