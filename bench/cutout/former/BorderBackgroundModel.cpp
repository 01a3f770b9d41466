/*
 * Fits a smooth colour surface to the picture's border band and measures how far each pixel's
 * colour lies from it. Border pixels, limited to opaque ones when a mask is given, are fitted per
 * channel with a quadratic in x and y by least squares. The fit runs up to three times, each time
 * on the samples that fell within a cutoff of the last fit. The model keeps the share of border
 * samples that fitted, a noise scale taken from the inliers' residuals, and a distance map of
 * every pixel's residual to the final surface.
 */
#include "former/BorderBackgroundModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace former {

namespace {

// A fit needs at least four samples per term, so 24, or it is skipped.
constexpr int kTerms = 6;  // 1, x, y, x², xy, y²

void terms(double x, double y, double* t) {
    t[0] = 1;
    t[1] = x;
    t[2] = y;
    t[3] = x * x;
    t[4] = x * y;
    t[5] = y * y;
}

// Takes the vector by value because nth_element reorders it. For an even count it returns the
// upper of the two middle values, and 0 when empty.
double median(std::vector<float> values) {
    if (values.empty()) return 0;
    auto mid = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

}  // namespace

BorderBackgroundModel BorderBackgroundModel::fit(const cv::Mat& lab, const cv::Mat& opaque) {
    const int w = lab.cols, h = lab.rows;
    // The band is 3 % of the shorter side and at least 2 px: 23 px at 1024x768.
    const int band = std::max(2, int(std::lround(std::min(w, h) * 0.03)));
    auto inBand = [&](int x, int y) { return x < band || y < band || x >= w - band || y >= h - band; };
    // Maps coordinates to -1…1, so the squared terms stay the same size as the others; a one-pixel
    // side maps to 0.
    auto nx = [&](int x) { return w > 1 ? 2.0 * x / (w - 1) - 1.0 : 0.0; };
    auto ny = [&](int y) { return h > 1 ? 2.0 * y / (h - 1) - 1.0 : 0.0; };

    struct Sample {
        int x, y;
    };
    std::vector<Sample> samples;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inBand(x, y) && (opaque.empty() || opaque.at<uint8_t>(y, x))) samples.push_back({x, y});

    BorderBackgroundModel model;
    model.distance = cv::Mat(h, w, CV_32F, cv::Scalar(0));
    // With too few samples the distance map stays all zero and the other fields keep their
    // defaults.
    if (samples.size() < size_t(kTerms) * 4) return model;

    // Least squares, then again without the worst-fitting samples, so that a
    // subject touching the border does not bend the surface.
    std::vector<char> use(samples.size(), 1);
    cv::Mat coeffs(kTerms, 3, CV_64F, cv::Scalar(0));
    auto residual = [&](const Sample& s) {
        double t[kTerms];
        terms(nx(s.x), ny(s.y), t);
        const cv::Vec3f c = lab.at<cv::Vec3f>(s.y, s.x);
        double sum = 0;
        for (int ch = 0; ch < 3; ++ch) {
            double v = 0;
            for (int k = 0; k < kTerms; ++k) v += coeffs.at<double>(k, ch) * t[k];
            sum += (c[ch] - v) * (c[ch] - v);
        }
        return float(std::sqrt(sum));
    };
    for (int round = 0; round < 3; ++round) {
        cv::Mat ata(kTerms, kTerms, CV_64F, cv::Scalar(0)), atb(kTerms, 3, CV_64F, cv::Scalar(0));
        for (size_t i = 0; i < samples.size(); ++i) {
            if (!use[i]) continue;
            double t[kTerms];
            terms(nx(samples[i].x), ny(samples[i].y), t);
            const cv::Vec3f c = lab.at<cv::Vec3f>(samples[i].y, samples[i].x);
            for (int a = 0; a < kTerms; ++a) {
                for (int b = 0; b < kTerms; ++b) ata.at<double>(a, b) += t[a] * t[b];
                for (int ch = 0; ch < 3; ++ch) atb.at<double>(a, ch) += t[a] * c[ch];
            }
        }
        // Solves the normal equations AᵀA·c = Aᵀb for all three channels at once; SVD still gives
        // an answer when AᵀA is singular.
        cv::solve(ata, atb, coeffs, cv::DECOMP_SVD);
        std::vector<float> res(samples.size());
        for (size_t i = 0; i < samples.size(); ++i) res[i] = residual(samples[i]);
        const double typical = median(res);
        // Keeps samples within three times the median residual, with a cutoff never below 3. Every
        // sample is judged again each round, so one dropped earlier can return.
        const double cut = std::max(3.0, 3.0 * typical);
        size_t kept = 0;
        for (size_t i = 0; i < samples.size(); ++i) kept += (use[i] = res[i] <= cut);
        model.borderShare = double(kept) / double(samples.size());
        // After the third fit, or once fewer than 24 samples survive, the noise is the inliers'
        // median residual times 1.4826, the factor that turns a median absolute deviation into a
        // normal standard deviation.
        if (round == 2 || kept < size_t(kTerms) * 4) {
            std::vector<float> inliers;
            for (size_t i = 0; i < samples.size(); ++i)
                if (use[i]) inliers.push_back(res[i]);
            model.noise = median(inliers) * 1.4826;
            break;
        }
    }

    for (int y = 0; y < h; ++y) {
        float* row = model.distance.ptr<float>(y);
        // The distance map uses the last fitted coefficients for every pixel, inside the band or
        // not.
        for (int x = 0; x < w; ++x) row[x] = residual({x, y});
    }
    return model;
}

}  // namespace former
