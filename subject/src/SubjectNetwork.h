#pragma once

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <string>
#include <variant>

namespace velmora::subject {

// What went wrong, in words for the user.
struct Failure {
    std::string message;
};

// The salient-object network: given a square BGR picture of the side the
// model was made for, the probability (0...1, CV_32F, same size) that each
// pixel belongs to the picture's subject.
class SubjectNetwork {
public:
    static std::variant<SubjectNetwork, Failure> load(const std::string& modelPath);
    std::variant<cv::Mat, Failure> run(const cv::Mat& bgr);

private:
    explicit SubjectNetwork(cv::dnn::Net net) : m_net(std::move(net)) {}
    cv::dnn::Net m_net;
};

}  // namespace velmora::subject
