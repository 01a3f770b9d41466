#include "Velmora/BackgroundRemover/EnclosedParts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace velmora {

namespace {

// Regions are what the model is not sure belongs to the subject; of them,
// what it put below one half it cut away.
constexpr float kSure = 0.9f, kSubject = 0.5f;
// Smaller regions are left as the model says: too small to judge or to matter.
constexpr double kMinRegion = 0.0002;
// A region reaching the border is the backdrop itself when it touches the
// border along at least this share of the longest such contact; shorter
// contacts are a subject cut by the border with something inside it.
constexpr double kBackdropContact = 0.25;
// The reference backdrop: what the model is sure of, off the subject's
// blurred rim, whose colours are partly the subject's.
constexpr float kSureBackdrop = 0.2f;
constexpr float kRim = 2.5f;
constexpr int kMinReference = 200;
constexpr int kMaxSamples = 20000;
// A pixel continues the backdrop when no channel is further from the
// backdrop's local plane than the backdrop's own spread allows: twice the
// level nine in ten of its pixels keep to, and never less than a few levels
// (rounding, faint noise).
constexpr float kSpreadFactor = 2.0f;
constexpr float kMinTolerance = 4.0f;
// A backdrop that strays further than this from its plane (a busy room, wood
// grain) says too little about what a region shows: the model's answer stands.
constexpr float kMaxTolerance = 30.0f;
// A hole: nearly all of the region continues the backdrop, as the backdrop
// itself does. A label's shading, paper tone and print keep it well below.
constexpr double kHoleShare = 0.85;

// Colours as a plane over the picture, c = a + bx·x + by·y per channel.
struct Plane {
    cv::Vec3d a, bx, by;
    cv::Vec3f at(int x, int y) const { return cv::Vec3f(a + bx * double(x) + by * double(y)); }
};

float distance(const cv::Vec4b& pixel, const cv::Vec3f& colour) {
    float d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(float(pixel[c]) - colour[c]));
    return d;
}

// The pixels of `mask` inside `box`, every `step`-th row and column.
std::vector<cv::Point> samples(const cv::Mat& mask, cv::Rect box, int step) {
    std::vector<cv::Point> points;
    for (int y = box.y; y < box.br().y; y += step) {
        const uchar* m = mask.ptr<uchar>(y);
        for (int x = box.x; x < box.br().x; x += step)
            if (m[x]) points.emplace_back(x, y);
    }
    return points;
}

// Least-squares plane through the colours at `points` (at least three, not
// all on one line; otherwise their mean).
Plane fitPlane(const cv::Mat& picture, const std::vector<cv::Point>& points) {
    cv::Matx33d normal = cv::Matx33d::zeros();
    cv::Matx33d right = cv::Matx33d::zeros();  // one column per channel
    for (const cv::Point& p : points) {
        const cv::Vec3d basis(1.0, p.x, p.y);
        const cv::Vec4b& colour = picture.at<cv::Vec4b>(p);
        normal += basis * basis.t();
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) right(k, c) += basis[k] * colour[c];
    }
    cv::Matx33d solution;
    if (!cv::solve(normal, right, solution, cv::DECOMP_SVD) || std::abs(cv::determinant(normal)) < 1e-9) {
        const double n = std::max(1.0, normal(0, 0));
        return {cv::Vec3d(right(0, 0), right(0, 1), right(0, 2)) / n, {}, {}};
    }
    Plane plane;
    for (int c = 0; c < 3; ++c) {
        plane.a[c] = solution(0, c);
        plane.bx[c] = solution(1, c);
        plane.by[c] = solution(2, c);
    }
    return plane;
}

// Pixels of `inside` whose count in `box` the integral image `sums` gives.
int countIn(const cv::Mat& sums, cv::Rect box) {
    return sums.at<int>(box.br().y, box.br().x) - sums.at<int>(box.y, box.br().x) - sums.at<int>(box.br().y, box.x) +
           sums.at<int>(box.y, box.x);
}

enum class Verdict { hole, subject, unknown };

// Whether the region's pixels `inside` continue the reference backdrop near
// it: a plane through the nearby backdrop's colours, and the spread of the
// backdrop around that plane as the tolerance.
Verdict judge(const cv::Mat& picture, const cv::Mat& reference, const cv::Mat& referenceSums, const cv::Mat& inside,
              cv::Rect region) {
    const cv::Rect whole({}, picture.size());
    int margin = std::max(8, std::max(region.width, region.height) / 2);
    cv::Rect box;
    for (;; margin *= 2) {
        box = cv::Rect(region.x - margin, region.y - margin, region.width + 2 * margin, region.height + 2 * margin) &
              whole;
        if (box == whole || countIn(referenceSums, box) >= kMinReference) break;
    }
    const int available = countIn(referenceSums, box);
    if (available < 3) return Verdict::unknown;  // no backdrop to compare with
    const int step = std::max(1, int(std::ceil(std::sqrt(double(available) / kMaxSamples))));
    const std::vector<cv::Point> backdrop = samples(reference, box, step);
    const Plane plane = fitPlane(picture, backdrop);

    std::vector<float> spread;
    spread.reserve(backdrop.size());
    for (const cv::Point& p : backdrop) spread.push_back(distance(picture.at<cv::Vec4b>(p), plane.at(p.x, p.y)));
    const auto ninth = spread.begin() + std::ptrdiff_t(spread.size() * 9 / 10);
    std::nth_element(spread.begin(), ninth, spread.end());
    const float tolerance = std::max(kMinTolerance, kSpreadFactor * *ninth);
    if (tolerance > kMaxTolerance) return Verdict::unknown;

    int pixels = 0, continuing = 0;
    for (int y = region.y; y < region.br().y; ++y) {
        const uchar* in = inside.ptr<uchar>(y);
        const cv::Vec4b* colour = picture.ptr<cv::Vec4b>(y);
        for (int x = region.x; x < region.br().x; ++x)
            if (in[x]) {
                ++pixels;
                continuing += distance(colour[x], plane.at(x, y)) <= tolerance;
            }
    }
    if (pixels == 0) return Verdict::unknown;
    return continuing >= kHoleShare * pixels ? Verdict::hole : Verdict::subject;
}

}  // namespace

EnclosedParts keepEnclosedParts(const cv::Mat& probability, const cv::Mat& rgba) {
    CV_Assert(probability.type() == CV_32F && rgba.type() == CV_8UC4 && !probability.empty());
    EnclosedParts result{probability.clone(), 0.0};
    const cv::Size size = probability.size();
    cv::Mat picture;
    cv::resize(rgba, picture, size, 0, 0, cv::INTER_AREA);
    cv::Mat visible;
    cv::extractChannel(picture, visible, 3);
    visible = visible > 127;

    const cv::Mat outsideSubject = probability < kSure;
    cv::Mat labels, stats, centres;
    const int count = cv::connectedComponentsWithStats(outsideSubject, labels, stats, centres, 4, CV_32S);
    if (count <= 1) return result;

    // How long each region touches the picture's border.
    std::vector<int> contact(size_t(count), 0);
    const auto touch = [&](int x, int y) { ++contact[size_t(labels.at<int>(y, x))]; };
    for (int x = 0; x < size.width; ++x) touch(x, 0), touch(x, size.height - 1);
    for (int y = 0; y < size.height; ++y) touch(0, y), touch(size.width - 1, y);
    contact[0] = 0;  // the subject
    const int longest = *std::max_element(contact.begin(), contact.end());
    if (longest == 0) return result;  // the subject surrounds everything: no backdrop to judge by
    std::vector<bool> backdrop(size_t(count), false);
    for (int i = 1; i < count; ++i) backdrop[size_t(i)] = contact[size_t(i)] >= kBackdropContact * longest;

    // How far each pixel lies from the subject.
    cv::Mat fromSubject;
    cv::distanceTransform(outsideSubject, fromSubject, cv::DIST_L2, 3);
    cv::Mat reference(size, CV_8U, cv::Scalar(0));
    for (int y = 0; y < size.height; ++y) {
        const int* label = labels.ptr<int>(y);
        const float* p = probability.ptr<float>(y);
        const float* d = fromSubject.ptr<float>(y);
        const uchar* v = visible.ptr<uchar>(y);
        uchar* r = reference.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x)
            r[x] = (backdrop[size_t(label[x])] && v[x] && p[x] < kSureBackdrop && d[x] >= kRim) ? 255 : 0;
    }
    cv::Mat referenceSums;
    cv::integral(reference, referenceSums, CV_32S);

    const double area = double(size.area());
    cv::Mat inside(size, CV_8U);
    for (int i = 1; i < count; ++i) {
        if (backdrop[size_t(i)] || stats.at<int>(i, cv::CC_STAT_AREA) < kMinRegion * area) continue;
        const cv::Rect region(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                              stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        // Judged by its visible pixels off the rim; a thin region by all of them.
        const cv::Mat ownLabel = labels(region) == i;
        inside(region).setTo(0);
        inside(region).setTo(255, ownLabel & visible(region) & (fromSubject(region) >= kRim));
        if (cv::countNonZero(inside(region)) < 10) inside(region).setTo(255, ownLabel & visible(region));
        const Verdict verdict = judge(picture, reference, referenceSums, inside, region);
        if (verdict == Verdict::unknown) continue;
        if (verdict == Verdict::hole) {
            result.probability(region).setTo(0.0f, ownLabel);
            continue;
        }
        result.keptShare += cv::countNonZero(ownLabel & (probability(region) < kSubject)) / area;
        result.probability(region).setTo(1.0f, ownLabel);
    }
    return result;
}

}  // namespace velmora
