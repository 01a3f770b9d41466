#include "Velmora/BackgroundRemover/MaskRefinement.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "Velmora/BackgroundRemover/GuidedFilter.h"

namespace velmora {

namespace {

// The linear models are fitted on a copy no larger than this; their windows
// are wide and smooth, so the full picture adds nothing but time.
constexpr int kFittingSide = 1280;

}  // namespace

cv::Mat refineMask(const cv::Mat& probability, const cv::Mat& rgba) {
    CV_Assert(probability.type() == CV_32F && rgba.type() == CV_8UC4);
    cv::Mat soft;
    cv::resize(probability, soft, rgba.size(), 0, 0, cv::INTER_LINEAR);

    const int longSide = std::max(rgba.cols, rgba.rows);
    const double upscale = double(longSide) / double(std::max(probability.cols, probability.rows));
    // Every window along the outline must reach across the model's blurred
    // rim, which is about two model pixels wide.
    const int radius = std::max(3, int(std::lround(2.5 * upscale)));
    const int subsample = std::max(1, longSide / kFittingSide);
    cv::Mat alpha = colourGuidedFilter(rgba, soft, radius, 1e-4, subsample);

    for (int y = 0; y < alpha.rows; ++y) {
        float* a = alpha.ptr<float>(y);
        for (int x = 0; x < alpha.cols; ++x) {
            // Steepen around one half: what the model left uncertain but the
            // picture does not explain goes to in or out.
            const float v = std::clamp((a[x] - 0.5f) * 1.5f + 0.5f, 0.0f, 1.0f);
            // A faint veil left far from the outline is the model's doubt,
            // not the picture's: it would show as a haze of the old background.
            a[x] = v < 0.04f ? 0.0f : v > 0.96f ? 1.0f : v;
        }
    }
    return alpha;
}

}  // namespace velmora
