#pragma once

#include <opencv2/core.hpp>

namespace velmora {

// Gives back to the subject what the model cut out of its inside although it
// is not the backdrop showing through: a light paper label on a bottle, a
// print on a shirt, a logo on a mug look like a plain backdrop to the model.
// A region the model cut away or was unsure of is judged by the picture,
// not by the model: it is a hole, and cleared, only when its colours continue
// the backdrop around it (a ring's or a handle's opening shows the same
// backdrop as outside); otherwise it is made part of the subject.
//
// Regions judged: those the subject encloses, and small ones between the
// subject and the picture's border (a label cut by the border); the large
// regions that reach the border are the backdrop itself and its reference.
struct EnclosedParts {
    cv::Mat probability;   // the model's answer with the kept regions made certain
    double keptShare = 0;  // the kept regions' area, as a share of the whole picture
};

// `probability` is the model's answer (CV_32F 0...1, any size; a region is
// what it is not sure of, below 0.9); `rgba` the picture (CV_8UC4, straight alpha,
// any size, stretched to the answer's size) whose transparent parts count as
// outside and are never judged.
EnclosedParts keepEnclosedParts(const cv::Mat& probability, const cv::Mat& rgba);

}  // namespace velmora
