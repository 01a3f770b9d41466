#pragma once

// Ground-truth composites for the cut-out quality bench: 3D renders with a
// true alpha channel (Fluent Emoji, fetched by scripts/fetch-bench-subjects)
// laid over generated backgrounds.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace cutoutbench {

struct Composite {
    std::string name;
    std::string kind;  // background or difficulty, for grouping
    cv::Mat rgba;      // CV_8UC4 straight, opaque
    cv::Mat truth;     // CV_8U alpha of the subjects
};

// All composites; `subjectsDir` holds the renders (<code>.webp).
// Throws std::runtime_error when a render is missing.
std::vector<Composite> makeComposites(const std::string& subjectsDir);

// The same kinds of background with no subject on them (truth all zero):
// a remover must report that it found no subject.
std::vector<Composite> makeEmptyBackgrounds();

}  // namespace cutoutbench
