#pragma once

#include <opencv2/core.hpp>

namespace former {

// The background as a smooth colour surface: a quadratic in x and y per Lab
// channel, fitted to the picture's border band. It covers plain backgrounds,
// gradients and vignettes; light texture shows up as the noise level.
struct BorderBackgroundModel {
    cv::Mat distance;        // CV_32F, Lab distance of each pixel from the surface
    double noise = 0;        // robust spread of the distance inside the border band
    double borderShare = 0;  // share of the border band that fits the surface

    // `lab` is CV_32FC3 (L 0..100, a, b). `opaque` (CV_8U, may be empty)
    // excludes transparent pixels from the fit.
    static BorderBackgroundModel fit(const cv::Mat& lab, const cv::Mat& opaque);
};

}  // namespace former
