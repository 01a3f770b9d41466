/*
 * Loads the ONNX model once and runs it on one picture, turning each OpenCV exception into a
 * Failure that carries a message for the user. A SubjectNetwork can only come from load, and run
 * returns a one-channel float matrix the size of the picture.
 */
#include "subject/src/SubjectNetwork.h"

namespace velmora::subject {

std::variant<SubjectNetwork, Failure> SubjectNetwork::load(const std::string& modelPath) {
    try {
        cv::dnn::Net net = cv::dnn::readNetFromONNX(modelPath);
        if (net.empty()) return Failure{"배경 지우기 모델 파일이 손상됐어요."};
        return SubjectNetwork(std::move(net));
    } catch (const cv::Exception&) {
        return Failure{"배경 지우기 모델 파일을 읽을 수 없어요."};
    }
}

std::variant<cv::Mat, Failure> SubjectNetwork::run(const cv::Mat& bgr) {
    try {
        // The network was trained on RGB scaled to -0.5...0.5.
        const cv::Mat blob =
            cv::dnn::blobFromImage(bgr, 1.0 / 255.0, bgr.size(), cv::Scalar(127.5, 127.5, 127.5), true, false);
        m_net.setInput(blob);
        const cv::Mat out = m_net.forward();
        if (out.dims != 4 || out.size[2] != bgr.rows || out.size[3] != bgr.cols)
            return Failure{"배경 지우기 모델이 이 크기의 그림을 받지 않아요."};
        // Wraps the first rows × cols floats of the output, its first channel, without copying;
        // clone gives the result its own memory, independent of `out`.
        cv::Mat probability(bgr.rows, bgr.cols, CV_32F, const_cast<float*>(out.ptr<float>()));
        return probability.clone();
    } catch (const cv::Exception&) {
        return Failure{"배경 지우기 모델이 이 크기의 그림을 받지 않아요."};
    }
}

}  // namespace velmora::subject
