#include "former/BorderSubjectMask.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "former/BorderBackgroundModel.h"

namespace former {

namespace {

// The analysis runs on a copy no larger than this on its longer side; only
// the final mask is brought back to full size.
constexpr int kWorkingSide = 640;

// Below or above these shares of the picture the "subject" is noise or the
// whole picture: neither is a cut-out.
constexpr double kMinSubjectShare = 0.002;
constexpr double kMaxSubjectShare = 0.97;

cv::Mat toLab(const cv::Mat& rgba) {
    cv::Mat rgb, rgbFloat, lab;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    rgb.convertTo(rgbFloat, CV_32FC3, 1.0 / 255.0);
    cv::cvtColor(rgbFloat, lab, cv::COLOR_RGB2Lab);
    return lab;
}

// Edge-aware smoothing of `input` steered by the grey `guide` (both CV_32F).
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

cv::Mat opaquePixels(const cv::Mat& rgba) {
    cv::Mat alpha, opaque;
    cv::extractChannel(rgba, alpha, 3);
    cv::threshold(alpha, opaque, 127, 255, cv::THRESH_BINARY);
    return opaque;
}

// Drops specks and fills small enclosed gaps; large enclosed areas that match
// the background (the hole of a ring) stay background.
void tidy(cv::Mat& foreground) {
    const double area = double(foreground.total());
    const cv::Mat small = cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3});
    cv::morphologyEx(foreground, foreground, cv::MORPH_OPEN, small);
    cv::morphologyEx(foreground, foreground, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));

    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(foreground, labels, stats, centroids, 8);
    for (int i = 1; i < n; ++i)
        if (stats.at<int>(i, cv::CC_STAT_AREA) < area * 0.001) foreground.setTo(0, labels == i);

    cv::Mat background = foreground == 0;
    const int m = cv::connectedComponentsWithStats(background, labels, stats, centroids, 4);
    for (int i = 1; i < m; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const bool touchesBorder = x == 0 || y == 0 || x + w == foreground.cols || y + h == foreground.rows;
        if (!touchesBorder && stats.at<int>(i, cv::CC_STAT_AREA) < area * 0.01) foreground.setTo(255, labels == i);
    }
}

}  // namespace

std::optional<cv::Mat> findSubjectMask(const cv::Mat& rgba) {
    CV_Assert(rgba.type() == CV_8UC4 && !rgba.empty());
    const double scale = std::min(1.0, double(kWorkingSide) / std::max(rgba.cols, rgba.rows));
    cv::Mat work;
    if (scale < 1.0)
        cv::resize(rgba, work, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        work = rgba;

    const cv::Mat opaque = opaquePixels(work);
    const cv::Mat lab = toLab(work);
    const BorderBackgroundModel model = BorderBackgroundModel::fit(lab, opaque);
    cv::Mat distance;
    cv::GaussianBlur(model.distance, distance, {5, 5}, 0);

    // A pixel belongs to a subject when it lies well outside the background's
    // own spread; ΔE 10 is a plainly visible difference on a clean background.
    const double threshold = std::max(10.0, 4.0 * model.noise + 6.0);
    cv::Mat foreground = distance > threshold;
    foreground.setTo(0, opaque == 0);
    tidy(foreground);

    const double share = double(cv::countNonZero(foreground)) / double(foreground.total());
    if (share < kMinSubjectShare || share > kMaxSubjectShare) return std::nullopt;

    // Full size: the coarse mask, smoothed along the picture's own edges.
    cv::Mat coarse, soft, guide, grey;
    foreground.convertTo(coarse, CV_32F, 1.0 / 255.0);
    cv::resize(coarse, soft, rgba.size(), 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    grey.convertTo(guide, CV_32F, 1.0 / 255.0);
    const int radius = std::max(2, int(std::lround(1.5 / scale)));
    cv::Mat refined = guidedFilter(guide, soft, radius, 1e-3);

    // Clearly outside is exactly transparent, clearly inside exactly opaque;
    // only the rim keeps partial coverage.
    cv::Mat alpha;
    refined = (refined - 0.25) * 2.0;
    refined.convertTo(alpha, CV_8U, 255.0);
    cv::Mat sourceAlpha;
    cv::extractChannel(rgba, sourceAlpha, 3);
    cv::min(alpha, sourceAlpha, alpha);
    return alpha;
}

}  // namespace former
