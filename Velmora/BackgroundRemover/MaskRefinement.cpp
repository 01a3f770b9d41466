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

    cv::Mat rgb, guide;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    rgb.convertTo(guide, CV_32FC3, 1.0 / 255.0);
    const int longSide = std::max(rgba.cols, rgba.rows);
    const double upscale = double(longSide) / double(std::max(probability.cols, probability.rows));
    // Every window along the outline must reach across the model's blurred
    // rim, which is about two model pixels wide.
    const int radius = std::max(3, int(std::lround(2.5 * upscale)));
    const int subsample = std::max(1, longSide / kFittingSide);
    cv::Mat refined = colourGuidedFilter(guide, soft, radius, 1e-4, subsample);

    // Steepen around one half: what the model left uncertain but the
    // picture does not explain goes to in or out.
    refined = (refined - 0.5) * 1.5 + 0.5;
    cv::Mat alpha;
    cv::min(cv::max(refined, 0.0), 1.0, alpha);
    // A faint veil left far from the outline is the model's doubt, not the
    // picture's: it would show as a haze of the old background.
    alpha.setTo(0.0, alpha < 0.04);
    alpha.setTo(1.0, alpha > 0.96);
    return alpha;
}

}  // namespace velmora
