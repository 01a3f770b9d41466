#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>

#include "Velmora/BackgroundRemover/EnclosedParts.h"

using namespace velmora;

namespace {

constexpr int kSide = 128;

enum class Backdrop { plain, gradient, noise };

cv::Mat backdrop(Backdrop kind) {
    cv::Mat picture(kSide, kSide, CV_8UC4);
    cv::RNG rng(7);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            cv::Vec4b& p = picture.at<cv::Vec4b>(y, x);
            const float t = (x + 0.4f * y) / (1.4f * kSide);
            switch (kind) {
                case Backdrop::plain: p = {242, 242, 240, 255}; break;
                case Backdrop::gradient:
                    p = {uchar(170 + 80 * t), uchar(205 + 10 * t), uchar(235 - 55 * t), 255};
                    break;
                case Backdrop::noise: {
                    const int v = 150 + int(rng.gaussian(12));
                    p = {cv::saturate_cast<uchar>(v), cv::saturate_cast<uchar>(v - 10),
                         cv::saturate_cast<uchar>(v - 30), 255};
                    break;
                }
            }
        }
    return picture;
}

// A picture, the model's answer on it, and the region in question.
struct Scene {
    cv::Mat picture;      // CV_8UC4
    cv::Mat probability;  // CV_32F, the picture's size
    cv::Mat region;       // CV_8U: what the answer left out inside the subject
};

// A ring whose opening the model left out or, with `opening` above one
// half, was unsure of; `inside` paints the opening.
Scene ring(Backdrop kind, const std::function<void(cv::Mat&, const cv::Mat&)>& inside = {}, float opening = 0.0f) {
    Scene s{backdrop(kind), cv::Mat(kSide, kSide, CV_32F, cv::Scalar(0.0)),
            cv::Mat(kSide, kSide, CV_8U, cv::Scalar(0))};
    cv::Mat outer(kSide, kSide, CV_8U, cv::Scalar(0));
    cv::circle(outer, {64, 64}, 34, cv::Scalar(255), cv::FILLED);
    cv::circle(s.region, {64, 64}, 18, cv::Scalar(255), cv::FILLED);
    s.picture.setTo(cv::Scalar(200, 150, 40, 255), outer & ~s.region);
    if (inside) inside(s.picture, s.region);
    s.probability.setTo(1.0, outer & ~s.region);
    s.probability.setTo(opening, s.region);
    return s;
}

// A green bottle with a light paper label printed with three lines of text;
// the model kept the bottle and the text but not the paper. `top` and
// `bottom` place the bottle and `labelTop` its label; a bottom of kSide
// cuts the bottle by the border.
Scene bottle(int top, int bottom, int labelTop, int labelBottom) {
    Scene s{backdrop(Backdrop::plain), cv::Mat(kSide, kSide, CV_32F, cv::Scalar(0.0)),
            cv::Mat(kSide, kSide, CV_8U, cv::Scalar(0))};
    const int left = 40, right = 88;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // Wrapped round a cylinder: darker towards its sides.
            const float shade = 0.8f + 0.2f * std::cos((x - 64) / 24.0f * 1.4f);
            const bool label = y >= labelTop && y < labelBottom && x >= 46 && x < 82;
            const bool ink = label && x >= 52 && x < 76 && (y - labelTop) % 10 >= 6 && (y - labelTop) % 10 < 9;
            cv::Vec3f colour = ink ? cv::Vec3f(40, 40, 50) : label ? cv::Vec3f(250, 249, 244) : cv::Vec3f(50, 130, 60);
            colour *= shade;
            s.picture.at<cv::Vec4b>(y, x) = {uchar(colour[0]), uchar(colour[1]), uchar(colour[2]), 255};
            s.probability.at<float>(y, x) = label && !ink ? 0.02f : 0.98f;
            if (label && !ink) s.region.at<uchar>(y, x) = 255;
        }
    return s;
}

double meanIn(const cv::Mat& probability, const cv::Mat& region) { return cv::mean(probability, region)[0]; }

}  // namespace

TEST(EnclosedParts, KeepsWhatDoesNotContinueTheBackdropAndClearsRealHoles) {
    const auto colour = [](cv::Scalar c) { return [c](cv::Mat& picture, const cv::Mat& r) { picture.setTo(c, r); }; };
    const auto stripes = [](cv::Mat& picture, const cv::Mat& r) {
        for (int y = 0; y < kSide; y += 4) picture.row(y).setTo(cv::Scalar(120, 120, 120, 255), r.row(y));
    };
    const auto seeThrough = [](cv::Mat& picture, const cv::Mat& r) { picture.setTo(cv::Scalar(30, 200, 30, 0), r); };
    struct Case {
        const char* what;
        Scene scene;
        bool kept;
    };
    const Case cases[] = {
        {"a ring's opening on a plain backdrop", ring(Backdrop::plain), false},
        {"a ring's opening on a gradient", ring(Backdrop::gradient), false},
        {"a ring's opening on a grainy backdrop", ring(Backdrop::noise), false},
        {"an opening showing a colour the backdrop lacks", ring(Backdrop::plain, colour({90, 60, 160, 255})), true},
        {"an opening showing a texture the backdrop lacks", ring(Backdrop::plain, stripes), true},
        {"an opening nearly the backdrop's colour", ring(Backdrop::plain, colour({252, 251, 246, 255})), true},
        {"an opening where the picture is transparent", ring(Backdrop::plain, seeThrough), false},
        // Grain this loud hides what a region shows: the model's answer stands.
        {"an opening on a backdrop too grainy to judge by", ring(Backdrop::noise, colour({90, 60, 160, 255})), false},
        {"a ring's opening the model was unsure of", ring(Backdrop::gradient, {}, 0.7f), false},
        {"a light label on a bottle", bottle(10, 118, 40, 80), true},
        {"a light label on a bottle cut by the border", bottle(30, kSide, 80, kSide), true},
    };
    for (const Case& c : cases) {
        const EnclosedParts parts = keepEnclosedParts(c.scene.probability, c.scene.picture);
        const double share = double(cv::countNonZero(c.scene.region)) / (kSide * kSide);
        if (c.kept) {
            EXPECT_EQ(meanIn(parts.probability, c.scene.region), 1.0) << c.what;
            EXPECT_NEAR(parts.keptShare, share, 1e-9) << c.what;
        } else {
            EXPECT_LT(meanIn(parts.probability, c.scene.region), 0.5) << c.what;
            EXPECT_EQ(parts.keptShare, 0.0) << c.what;
        }
        // What the model was sure of stays as it was.
        const cv::Mat subject = c.scene.probability >= 0.9f;
        EXPECT_EQ(cv::norm(parts.probability, c.scene.probability, cv::NORM_INF, subject), 0.0) << c.what;
    }
}

TEST(EnclosedParts, LeavesTheBackdropAloneWhereverTheSubjectSplitsIt) {
    // A pole from top to bottom and a bar to the right border: the backdrop
    // falls into three regions, each reaching the border along its length.
    cv::Mat picture = backdrop(Backdrop::gradient);
    cv::Mat probability(kSide, kSide, CV_32F, cv::Scalar(0.01));
    const cv::Rect pole(56, 0, 16, kSide), bar(72, 56, 56, 16);
    for (const cv::Rect& r : {pole, bar}) {
        picture(r).setTo(cv::Scalar(60, 60, 160, 255));
        probability(r).setTo(0.99);
    }
    // The same on a scaled answer: the model's square beside a wide picture.
    cv::Mat wide;
    cv::resize(picture, wide, {kSide * 2, kSide}, 0, 0, cv::INTER_NEAREST);
    for (const cv::Mat& p : {picture, wide}) {
        const EnclosedParts parts = keepEnclosedParts(probability, p);
        EXPECT_EQ(parts.keptShare, 0.0);
        EXPECT_EQ(cv::norm(parts.probability, probability, cv::NORM_INF), 0.0);
    }
}

TEST(EnclosedParts, AnswerWithoutBackdropOrRegionsIsLeftAsItIs) {
    const cv::Mat picture = backdrop(Backdrop::plain);
    cv::Mat everything(kSide, kSide, CV_32F, cv::Scalar(0.97));
    cv::Mat framed = everything.clone();
    cv::rectangle(framed, cv::Rect(40, 40, 48, 48), cv::Scalar(0.0), cv::FILLED);
    for (const cv::Mat& answer : {everything, framed, cv::Mat(kSide, kSide, CV_32F, cv::Scalar(0.0))}) {
        const EnclosedParts parts = keepEnclosedParts(answer, picture);
        EXPECT_EQ(parts.keptShare, 0.0);
        EXPECT_EQ(cv::norm(parts.probability, answer, cv::NORM_INF), 0.0);
    }
}
