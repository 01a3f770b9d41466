#include "Velmora/BackgroundRemover/ForegroundColours.h"

#include <opencv2/imgproc.hpp>

namespace velmora {

namespace {

constexpr float kEpsilon = 1e-5f;

cv::Mat boxMean(const cv::Mat& m, int radius) {
    cv::Mat out;
    cv::boxFilter(m, out, -1, {2 * radius + 1, 2 * radius + 1}, {-1, -1}, true, cv::BORDER_REFLECT);
    return out;
}

// One blur-fusion step: refines the estimates F and B of the picture I.
void fuse(const cv::Mat& image, const cv::Mat& alpha, cv::Mat& foreground, cv::Mat& background, int radius) {
    cv::Mat alpha3, inverse3;
    cv::merge(std::vector<cv::Mat>(3, alpha), alpha3);
    inverse3 = cv::Scalar::all(1.0) - alpha3;
    const cv::Mat blurredAlpha = boxMean(alpha3, radius), blurredInverse = boxMean(inverse3, radius);
    const cv::Mat meanF = boxMean(foreground.mul(alpha3), radius) / (blurredAlpha + cv::Scalar::all(kEpsilon));
    const cv::Mat meanB = boxMean(background.mul(inverse3), radius) / (blurredInverse + cv::Scalar::all(kEpsilon));
    const cv::Mat residual = image - alpha3.mul(meanF) - inverse3.mul(meanB);
    foreground = meanF + alpha3.mul(residual);
    background = meanB + inverse3.mul(residual);
    cv::min(cv::max(foreground, 0.0), 1.0, foreground);
    cv::min(cv::max(background, 0.0), 1.0, background);
}

}  // namespace

cv::Mat decontaminateEdges(const cv::Mat& rgba, const cv::Mat& alpha) {
    CV_Assert(rgba.type() == CV_8UC4 && alpha.type() == CV_32F && alpha.size() == rgba.size());
    cv::Mat result = rgba.clone();
    const cv::Mat rim = (alpha > 0.0f) & (alpha < 1.0f);
    if (cv::countNonZero(rim) == 0) return result;

    // Work only on the rim's surroundings: the wide window reaches this far.
    const int wide = 45, narrow = 3;
    const cv::Rect box = cv::boundingRect(rim);
    const cv::Rect area =
        cv::Rect(box.x - wide, box.y - wide, box.width + 2 * wide, box.height + 2 * wide) & cv::Rect({}, rgba.size());

    cv::Mat rgb, image;
    cv::cvtColor(rgba(area), rgb, cv::COLOR_RGBA2RGB);
    rgb.convertTo(image, CV_32FC3, 1.0 / 255.0);
    const cv::Mat a = alpha(area);
    cv::Mat foreground = image.clone(), background = image.clone();
    fuse(image, a, foreground, background, wide);
    fuse(image, a, foreground, background, narrow);

    const cv::Mat rimArea = rim(area);
    for (int y = 0; y < area.height; ++y) {
        const uchar* isRim = rimArea.ptr<uchar>(y);
        const cv::Vec3f* f = foreground.ptr<cv::Vec3f>(y);
        cv::Vec4b* out = result.ptr<cv::Vec4b>(area.y + y) + area.x;
        for (int x = 0; x < area.width; ++x)
            if (isRim[x])
                for (int c = 0; c < 3; ++c) out[x][c] = cv::saturate_cast<uchar>(f[x][c] * 255.0f);
    }
    return result;
}

}  // namespace velmora
