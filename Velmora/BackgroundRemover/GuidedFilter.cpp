#include "Velmora/BackgroundRemover/GuidedFilter.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace velmora {

namespace {

cv::Mat boxMean(const cv::Mat& m, int radius) {
    cv::Mat out;
    cv::boxFilter(m, out, CV_32F, {2 * radius + 1, 2 * radius + 1}, {-1, -1}, true, cv::BORDER_REFLECT);
    return out;
}

}  // namespace

cv::Mat colourGuidedFilter(const cv::Mat& guide, const cv::Mat& input, int radius, double epsilon, int subsample) {
    CV_Assert(guide.type() == CV_32FC3 && input.type() == CV_32F && guide.size() == input.size());
    subsample = std::max(1, subsample);
    const int r = std::max(1, radius / subsample);
    cv::Mat smallGuide, smallInput;
    const cv::Size small((guide.cols + subsample - 1) / subsample, (guide.rows + subsample - 1) / subsample);
    cv::resize(guide, smallGuide, small, 0, 0, cv::INTER_AREA);
    cv::resize(input, smallInput, small, 0, 0, cv::INTER_AREA);

    std::vector<cv::Mat> I;
    cv::split(smallGuide, I);
    const cv::Mat& p = smallInput;
    cv::Mat meanI[3], covIP[3];
    const cv::Mat meanP = boxMean(p, r);
    for (int c = 0; c < 3; ++c) {
        meanI[c] = boxMean(I[c], r);
        covIP[c] = boxMean(I[c].mul(p), r) - meanI[c].mul(meanP);
    }
    // The guide's local 3x3 covariance, regularised.
    auto cov = [&](int i, int j) {
        cv::Mat v = boxMean(I[i].mul(I[j]), r) - meanI[i].mul(meanI[j]);
        if (i == j) v += epsilon;
        return v;
    };
    const cv::Mat rr = cov(0, 0), rg = cov(0, 1), rb = cov(0, 2), gg = cov(1, 1), gb = cov(1, 2), bb = cov(2, 2);

    // a = Σ⁻¹ cov(I, p), by the adjugate of the symmetric 3x3 matrix.
    cv::Mat a[3];
    {
        const cv::Mat i00 = gg.mul(bb) - gb.mul(gb), i01 = gb.mul(rb) - rg.mul(bb), i02 = rg.mul(gb) - gg.mul(rb);
        const cv::Mat i11 = rr.mul(bb) - rb.mul(rb), i12 = rb.mul(rg) - rr.mul(gb), i22 = rr.mul(gg) - rg.mul(rg);
        const cv::Mat det = rr.mul(i00) + rg.mul(i01) + rb.mul(i02);
        a[0] = (i00.mul(covIP[0]) + i01.mul(covIP[1]) + i02.mul(covIP[2])) / det;
        a[1] = (i01.mul(covIP[0]) + i11.mul(covIP[1]) + i12.mul(covIP[2])) / det;
        a[2] = (i02.mul(covIP[0]) + i12.mul(covIP[1]) + i22.mul(covIP[2])) / det;
    }
    cv::Mat b = meanP - a[0].mul(meanI[0]) - a[1].mul(meanI[1]) - a[2].mul(meanI[2]);

    // Averaged models, brought to full size and applied to the full guide.
    std::vector<cv::Mat> fullGuide;
    cv::split(guide, fullGuide);
    cv::Mat q;
    cv::resize(boxMean(b, r), q, guide.size(), 0, 0, cv::INTER_LINEAR);
    for (int c = 0; c < 3; ++c) {
        cv::Mat coefficient;
        cv::resize(boxMean(a[c], r), coefficient, guide.size(), 0, 0, cv::INTER_LINEAR);
        q += coefficient.mul(fullGuide[c]);
    }
    return q;
}

}  // namespace velmora
