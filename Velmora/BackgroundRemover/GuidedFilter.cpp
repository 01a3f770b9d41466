#include "Velmora/BackgroundRemover/GuidedFilter.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace velmora {

namespace {

void boxMean(const cv::Mat& in, cv::Mat& out, int radius) {
    cv::boxFilter(in, out, -1, {2 * radius + 1, 2 * radius + 1}, {-1, -1}, true, cv::BORDER_REFLECT);
}

// Per pixel, in this order: the colour I (3), the input p, I·p (3) and the
// six distinct products of I's channels. One box filter over all of them
// gives every local mean the fit needs.
constexpr int kMoments = 13;
// Rows fitted at a time: the moments exist only for one band and its
// margins, never for the whole picture (13 floats a pixel, and fresh memory
// is slow to fault in).
constexpr int kBand = 64;

void momentsRow(const cv::Vec4b* colour, const float* p, int width, float* out) {
    constexpr float kUnit = 1.0f / 255.0f;
    for (int x = 0; x < width; ++x, out += kMoments) {
        const float r = colour[x][0] * kUnit, g = colour[x][1] * kUnit, b = colour[x][2] * kUnit, q = p[x];
        const float values[kMoments] = {r, g, b, q, r * q, g * q, b * q, r * r, r * g, r * b, g * g, g * b, b * b};
        std::copy(values, values + kMoments, out);
    }
}

// Each window's linear model p ≈ a·I + b from its means, by least squares
// with `epsilon` regularising the guide's 3x3 covariance (inverted by its
// adjugate).
void fitRow(const float* m, int width, float epsilon, cv::Vec4f* out) {
    for (int x = 0; x < width; ++x, m += kMoments) {
        const float mr = m[0], mg = m[1], mb = m[2], mp = m[3];
        const float cr = m[4] - mr * mp, cg = m[5] - mg * mp, cb = m[6] - mb * mp;
        const float rr = m[7] - mr * mr + epsilon, rg = m[8] - mr * mg, rb = m[9] - mr * mb;
        const float gg = m[10] - mg * mg + epsilon, gb = m[11] - mg * mb, bb = m[12] - mb * mb + epsilon;
        const float i00 = gg * bb - gb * gb, i01 = gb * rb - rg * bb, i02 = rg * gb - gg * rb;
        const float i11 = rr * bb - rb * rb, i12 = rb * rg - rr * gb, i22 = rr * gg - rg * rg;
        const float inverse = 1.0f / (rr * i00 + rg * i01 + rb * i02);
        const float ar = (i00 * cr + i01 * cg + i02 * cb) * inverse;
        const float ag = (i01 * cr + i11 * cg + i12 * cb) * inverse;
        const float ab = (i02 * cr + i12 * cg + i22 * cb) * inverse;
        out[x] = {ar, ag, ab, mp - ar * mr - ag * mg - ab * mb};
    }
}

// The linear models (a, b) of every window of side 2r+1, band by band: each
// band's moments with r reflected rows above and below, so that the box
// filter sees exactly what it would see on the whole picture.
cv::Mat linearModels(const cv::Mat& rgba, const cv::Mat& p, int r, float epsilon) {
    cv::Mat models(rgba.size(), CV_32FC4);
    cv::Mat buffer(kBand + 2 * r, rgba.cols, CV_32FC(kMoments)), means;
    for (int top = 0; top < rgba.rows; top += kBand) {
        const int rows = std::min(kBand, rgba.rows - top);
        const cv::Mat window = buffer.rowRange(0, rows + 2 * r);
        for (int i = 0; i < window.rows; ++i) {
            const int y = cv::borderInterpolate(top - r + i, rgba.rows, cv::BORDER_REFLECT);
            momentsRow(rgba.ptr<cv::Vec4b>(y), p.ptr<float>(y), rgba.cols, buffer.ptr<float>(i));
        }
        boxMean(window, means, r);
        for (int i = 0; i < rows; ++i)
            fitRow(means.ptr<float>(r + i), rgba.cols, epsilon, models.ptr<cv::Vec4f>(top + i));
    }
    return models;
}

}  // namespace

cv::Mat colourGuidedFilter(const cv::Mat& guide, const cv::Mat& input, int radius, double epsilon, int subsample) {
    CV_Assert(guide.type() == CV_8UC4 && input.type() == CV_32F && guide.size() == input.size());
    subsample = std::max(1, subsample);
    const int r = std::max(1, radius / subsample);
    cv::Mat smallGuide = guide, smallInput = input;
    if (subsample > 1) {
        const cv::Size small((guide.cols + subsample - 1) / subsample, (guide.rows + subsample - 1) / subsample);
        cv::resize(guide, smallGuide, small, 0, 0, cv::INTER_AREA);
        cv::resize(input, smallInput, small, 0, 0, cv::INTER_AREA);
    }
    cv::Mat models = linearModels(smallGuide, smallInput, r, float(epsilon));
    // Averaged models, brought to full size and applied to the full guide.
    boxMean(models, models, r);
    if (subsample > 1) cv::resize(models, models, guide.size(), 0, 0, cv::INTER_LINEAR);

    cv::Mat q(guide.size(), CV_32F);
    constexpr float kUnit = 1.0f / 255.0f;
    for (int y = 0; y < guide.rows; ++y) {
        const cv::Vec4b* c = guide.ptr<cv::Vec4b>(y);
        const cv::Vec4f* m = models.ptr<cv::Vec4f>(y);
        float* o = q.ptr<float>(y);
        for (int x = 0; x < guide.cols; ++x)
            o[x] = (m[x][0] * c[x][0] + m[x][1] * c[x][1] + m[x][2] * c[x][2]) * kUnit + m[x][3];
    }
    return q;
}

}  // namespace velmora
