#include "Velmora/BackgroundRemover/ForegroundColours.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace velmora {

namespace {

constexpr float kEpsilon = 1e-5f;

// Per pixel: a·F (3), (1-a)·B (3) and a, whose box means give both
// alpha-weighted local means at once.
constexpr int kWeighted = 7;

// The subject colour F and the background colour B estimated per pixel.
struct Estimates {
    cv::Mat colours;  // CV_32FC(6): F's red, green, blue, then B's
    cv::Mat weighted, means;
};

// One blur-fusion step: refines F and B of the picture `rgb` (CV_8UC3).
void fuse(const cv::Mat& rgb, const cv::Mat& alpha, Estimates& e, int radius) {
    for (int y = 0; y < rgb.rows; ++y) {
        const float* a = alpha.ptr<float>(y);
        const float* fb = e.colours.ptr<float>(y);
        float* w = e.weighted.ptr<float>(y);
        for (int x = 0; x < rgb.cols; ++x, fb += 6, w += kWeighted) {
            for (int c = 0; c < 3; ++c) {
                w[c] = a[x] * fb[c];
                w[3 + c] = (1.0f - a[x]) * fb[3 + c];
            }
            w[6] = a[x];
        }
    }
    cv::boxFilter(e.weighted, e.means, -1, {2 * radius + 1, 2 * radius + 1}, {-1, -1}, true, cv::BORDER_REFLECT);
    for (int y = 0; y < rgb.rows; ++y) {
        const cv::Vec3b* pixel = rgb.ptr<cv::Vec3b>(y);
        const float* a = alpha.ptr<float>(y);
        const float* m = e.means.ptr<float>(y);
        float* fb = e.colours.ptr<float>(y);
        for (int x = 0; x < rgb.cols; ++x, fb += 6, m += kWeighted) {
            const float inside = 1.0f / (m[6] + kEpsilon), outside = 1.0f / (1.0f - m[6] + kEpsilon);
            for (int c = 0; c < 3; ++c) {
                const float meanF = m[c] * inside, meanB = m[3 + c] * outside;
                const float residual = pixel[x][c] * (1.0f / 255.0f) - a[x] * meanF - (1.0f - a[x]) * meanB;
                fb[c] = std::clamp(meanF + a[x] * residual, 0.0f, 1.0f);
                fb[3 + c] = std::clamp(meanB + (1.0f - a[x]) * residual, 0.0f, 1.0f);
            }
        }
    }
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

    cv::Mat rgb;
    cv::cvtColor(rgba(area), rgb, cv::COLOR_RGBA2RGB);
    const cv::Mat a = alpha(area);
    // Both start as the picture itself.
    Estimates e{cv::Mat(area.size(), CV_32FC(6)), cv::Mat(area.size(), CV_32FC(kWeighted)), {}};
    for (int y = 0; y < rgb.rows; ++y) {
        const cv::Vec3b* pixel = rgb.ptr<cv::Vec3b>(y);
        float* fb = e.colours.ptr<float>(y);
        for (int x = 0; x < rgb.cols; ++x, fb += 6)
            for (int c = 0; c < 3; ++c) fb[c] = fb[3 + c] = pixel[x][c] * (1.0f / 255.0f);
    }
    fuse(rgb, a, e, wide);
    fuse(rgb, a, e, narrow);

    const cv::Mat rimArea = rim(area);
    for (int y = 0; y < area.height; ++y) {
        const uchar* isRim = rimArea.ptr<uchar>(y);
        const float* f = e.colours.ptr<float>(y);
        cv::Vec4b* out = result.ptr<cv::Vec4b>(area.y + y) + area.x;
        for (int x = 0; x < area.width; ++x)
            if (isRim[x])
                for (int c = 0; c < 3; ++c) out[x][c] = cv::saturate_cast<uchar>(f[6 * x + c] * 255.0f);
    }
    return result;
}

}  // namespace velmora
