#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Velmora/BackgroundRemover/ForegroundColours.h"
#include "Velmora/BackgroundRemover/GuidedFilter.h"
#include "Velmora/BackgroundRemover/MaskRefinement.h"
#include "Velmora/BackgroundRemover/SubjectPresence.h"

using namespace velmora;

namespace {

// A disc of `radius` at the centre with an anti-aliased rim (CV_32F 0...1).
cv::Mat disc(cv::Size size, double radius) {
    cv::Mat alpha(size, CV_32F);
    const double cx = size.width / 2.0, cy = size.height / 2.0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            alpha.at<float>(y, x) = float(std::clamp(radius - d + 0.5, 0.0, 1.0));
        }
    return alpha;
}

// Subject colour `f` over background `b` through `alpha`, as a camera sees it.
cv::Mat composite(const cv::Mat& alpha, cv::Vec3b f, cv::Vec3b b) {
    cv::Mat rgba(alpha.size(), CV_8UC4);
    for (int y = 0; y < alpha.rows; ++y)
        for (int x = 0; x < alpha.cols; ++x) {
            const float a = alpha.at<float>(y, x);
            cv::Vec4b& p = rgba.at<cv::Vec4b>(y, x);
            for (int c = 0; c < 3; ++c) p[c] = cv::saturate_cast<uchar>(a * f[c] + (1 - a) * b[c]);
            p[3] = 255;
        }
    return rgba;
}

// The colour guided filter written out directly: every window's sums taken
// pixel by pixel in double precision, borders mirrored as the filter does.
cv::Mat referenceGuidedFilter(const cv::Mat& rgba, const cv::Mat& p, int r, double eps) {
    const auto at = [](int i, int n) { return cv::borderInterpolate(i, n, cv::BORDER_REFLECT); };
    const auto colour = [&](int y, int x) {
        const cv::Vec4b c = rgba.at<cv::Vec4b>(at(y, rgba.rows), at(x, rgba.cols));
        return cv::Vec3d(c[0], c[1], c[2]) / 255.0;
    };
    const double n = (2 * r + 1) * (2 * r + 1);
    cv::Mat models(rgba.size(), CV_64FC4);
    for (int y = 0; y < rgba.rows; ++y)
        for (int x = 0; x < rgba.cols; ++x) {
            cv::Vec3d mean, meanIp;
            cv::Matx33d meanII;
            double meanP = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const cv::Vec3d i = colour(y + dy, x + dx);
                    const double v = p.at<float>(at(y + dy, p.rows), at(x + dx, p.cols));
                    mean += i / n;
                    meanP += v / n;
                    meanIp += i * (v / n);
                    meanII += cv::Matx33d(i * i.t()) * (1.0 / n);
                }
            const cv::Matx33d cov = meanII - cv::Matx33d(mean * mean.t()) + cv::Matx33d::eye() * eps;
            const cv::Vec3d a = cov.inv() * (meanIp - mean * meanP);
            models.at<cv::Vec4d>(y, x) = {a[0], a[1], a[2], meanP - a.dot(mean)};
        }
    cv::Mat q(rgba.size(), CV_32F);
    for (int y = 0; y < rgba.rows; ++y)
        for (int x = 0; x < rgba.cols; ++x) {
            cv::Vec4d m;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    m += models.at<cv::Vec4d>(at(y + dy, rgba.rows), at(x + dx, rgba.cols)) / n;
            const cv::Vec3d i = colour(y, x);
            q.at<float>(y, x) = float(m[0] * i[0] + m[1] * i[1] + m[2] * i[2] + m[3]);
        }
    return q;
}

// A picture's own alpha, opaque on its left half only.
cv::Mat leftHalfOpaque() {
    cv::Mat alpha(256, 256, CV_8U, cv::Scalar(0));
    alpha(cv::Rect(0, 0, 128, 256)).setTo(255);
    return alpha;
}

// A model answer, the source's alpha, and what the rule should say of them.
struct PresenceCase {
    const char* what;
    cv::Mat probability, alpha;
    bool expected;
};

}  // namespace

TEST(GuidedFilter, MatchesTheFilterWrittenOutDirectlyAcrossRowsAndBorders) {
    // Tall enough to be fitted in several bands, and short ones that are
    // smaller than a window, so every join and mirrored border is crossed.
    cv::RNG random(7);
    for (const cv::Size size : {cv::Size(37, 150), cv::Size(20, 3)}) {
        cv::Mat rgba(size, CV_8UC4), p(size, CV_32F);
        random.fill(rgba, cv::RNG::UNIFORM, 0, 256);
        random.fill(p, cv::RNG::UNIFORM, 0.0, 1.0);
        const int radius = 4;
        const cv::Mat expected = referenceGuidedFilter(rgba, p, radius, 1e-3);
        const cv::Mat actual = colourGuidedFilter(rgba, p, radius, 1e-3);
        ASSERT_EQ(actual.size(), size);
        cv::Mat difference;
        cv::absdiff(actual, expected, difference);
        double worst = 0;
        cv::minMaxLoc(difference, nullptr, &worst);
        EXPECT_LT(worst, 1e-3) << size.width << "x" << size.height;
    }
}

TEST(SubjectPresence, WantsSomeButNotAllOfTheVisiblePictureConfidentlyForeground) {
    const cv::Size model(64, 64);
    const cv::Mat opaque(256, 256, CV_8U, cv::Scalar(255));
    cv::Mat blob(model, CV_32F, cv::Scalar(0.05));
    cv::circle(blob, {32, 32}, 12, cv::Scalar(0.97), cv::FILLED);
    const PresenceCase cases[] = {
        {"a subject", blob, opaque, true},
        {"only faint hints", cv::Mat(model, CV_32F, cv::Scalar(0.3)), opaque, false},
        {"everything", cv::Mat(model, CV_32F, cv::Scalar(0.9)), opaque, false},
        {"nothing visible", blob, cv::Mat(256, 256, CV_8U, cv::Scalar(0)), false},
        // The subject lies where the source is already transparent.
        {"subject under transparency", blob, leftHalfOpaque(), true},
    };
    for (const PresenceCase& c : cases) EXPECT_EQ(hasSubject(c.probability, c.alpha), c.expected) << c.what;

    cv::Mat rightBlob(model, CV_32F, cv::Scalar(0.0));
    cv::circle(rightBlob, {52, 32}, 8, cv::Scalar(1.0), cv::FILLED);
    EXPECT_FALSE(hasSubject(rightBlob, leftHalfOpaque())) << "only counts what is visible";
}

TEST(SubjectPresence, LooksCloserOnlyWhenTheModelWasUnsureOfARealSubject) {
    const cv::Size model(64, 64);
    const cv::Mat opaque(256, 256, CV_8U, cv::Scalar(255));
    // A clear answer: a certain core with a thin rim of doubt.
    cv::Mat clear(model, CV_32F, cv::Scalar(0.02));
    cv::circle(clear, {32, 32}, 13, cv::Scalar(0.6), cv::FILLED);
    cv::circle(clear, {32, 32}, 12, cv::Scalar(0.99), cv::FILLED);
    // The same core lost in a wide halo of doubt, as on a busy background.
    cv::Mat busy(model, CV_32F, cv::Scalar(0.02));
    cv::circle(busy, {32, 32}, 20, cv::Scalar(0.4), cv::FILLED);
    cv::circle(busy, {32, 32}, 12, cv::Scalar(0.99), cv::FILLED);
    // Something stands out, but nothing near certainty.
    cv::Mat weak(model, CV_32F, cv::Scalar(0.01));
    cv::circle(weak, {32, 32}, 12, cv::Scalar(0.45), cv::FILLED);
    // What an empty picture gives.
    cv::Mat faint(model, CV_32F, cv::Scalar(0.01));
    cv::circle(faint, {20, 40}, 10, cv::Scalar(0.15), cv::FILLED);
    cv::Mat weakOnRight(model, CV_32F, cv::Scalar(0.01));
    cv::circle(weakOnRight, {52, 32}, 8, cv::Scalar(0.45), cv::FILLED);
    const PresenceCase cases[] = {
        {"a clear subject", clear, opaque, false},
        {"a subject in a wide halo of doubt", busy, opaque, true},
        {"a weak subject", weak, opaque, true},
        {"an empty picture", faint, opaque, false},
        {"doubt only where the source is transparent", weakOnRight, leftHalfOpaque(), false},
    };
    for (const PresenceCase& c : cases) EXPECT_EQ(wantsFinerLook(c.probability, c.alpha), c.expected) << c.what;
}

TEST(MaskRefinement, ACoarseMaskTakesThePicturesOwnOutlineAtFullSize) {
    // The model sees 1/8 of the picture: its disc is blocky and blurred.
    const cv::Mat truth = disc({800, 800}, 250);
    const cv::Mat rgba = composite(truth, {200, 60, 40}, {240, 240, 235});
    cv::Mat coarse;
    cv::resize(truth, coarse, {100, 100}, 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(coarse, coarse, {0, 0}, 1.0);

    const cv::Mat alpha = refineMask(coarse, rgba);
    ASSERT_EQ(alpha.size(), truth.size());
    cv::Mat error;
    cv::absdiff(alpha, truth, error);
    const cv::Mat rim = (truth > 0.0f) & (truth < 1.0f);
    cv::Mat band;
    cv::dilate(rim, band, cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7}));
    // Within 3 px of the outline the alpha follows the picture closely...
    EXPECT_LT(cv::mean(error, band)[0], 0.08);
    // ...and away from it the picture is exactly in or out.
    EXPECT_EQ(cv::countNonZero((error > 0.0f) & ~band), 0);
}

TEST(ForegroundColours, TakesTheBackgroundOutOfTheRimAndLeavesTheRestAlone) {
    cv::Mat alpha = disc({300, 300}, 90);
    cv::GaussianBlur(alpha, alpha, {0, 0}, 2.0);  // a wide soft rim, as hair or fur gives
    alpha.setTo(0.0f, alpha < 1e-3f);
    alpha.setTo(1.0f, alpha > 1.0f - 1e-3f);
    const cv::Vec3b red(210, 40, 30), blue(30, 60, 220);
    const cv::Mat rgba = composite(alpha, red, blue);

    const cv::Mat out = decontaminateEdges(rgba, alpha);
    long long rim = 0, opaqueChanged = 0;
    double worst = 0;
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.cols; ++x) {
            const float a = alpha.at<float>(y, x);
            const cv::Vec4b o = out.at<cv::Vec4b>(y, x), s = rgba.at<cv::Vec4b>(y, x);
            if (a >= 1.0f) {
                opaqueChanged += o != s;
            } else if (a > 0.1f) {
                ++rim;
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(double(o[c]) - red[c]));
            }
        }
    EXPECT_GT(rim, 500);
    EXPECT_EQ(opaqueChanged, 0);
    // The rim is red again, not purple: before, it was up to 90% blue.
    EXPECT_LT(worst, 25.0);
}
