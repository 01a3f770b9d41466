// Cut-out quality bench: every ground-truth composite through the learned
// remover and through the former border-colour model, one line per picture
// and the means. Optional: a folder for side-by-side PNGs, and a word that
// picks the pictures whose name contains it.
//
// usage: cutout_quality SUBJECTS_DIR [PREVIEW_DIR [NAME_PART]]
// (SUBJECTS_DIR is third_party/npm/fluent-emoji-3d, from scripts/fetch-bench-subjects)
#include <QImage>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <string>

#include <sys/resource.h>

#include "CompositeScenes.h"
#include "QualityMetrics.h"
#include "former/BorderSubjectMask.h"
#include "Velmora/Basics/AppError.h"
#include "Velmora/BackgroundRemover/BackgroundRemover.h"
#include "Velmora/platform/Bundle.h"

using namespace velmora;
using namespace cutoutbench;

namespace {

// The result of one remover on one picture, with the time it took.
struct Outcome {
    cv::Mat alpha;  // CV_8U; all zero when no subject was found
    double seconds = 0;
};

// Runs the learned remover. The QImage wraps the cv::Mat's bytes without copying them, so `rgba`
// must stay alive and unchanged during the call. Only the removal and the alpha copy are timed.
Outcome learned(const cv::Mat& rgba) {
    QImage picture(rgba.data, rgba.cols, rgba.rows, int(rgba.step), QImage::Format_RGBA8888);
    const auto start = std::chrono::steady_clock::now();
    Outcome out{cv::Mat::zeros(rgba.size(), CV_8U)};
    try {
        // Conversion to RGBA8888 places the alpha at byte 4·x + 3 of each row.
        const QImage cut = BackgroundRemover::removeBackground(picture).convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < cut.height(); ++y)
            for (int x = 0; x < cut.width(); ++x) out.alpha.at<uchar>(y, x) = cut.constScanLine(y)[4 * x + 3];
    } catch (const AppError& e) {
        // A noSubject report leaves the all-zero alpha; any other error propagates and ends the
        // bench.
        if (e.kind() != AppError::Kind::noSubject) throw;
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

// Runs the former border-colour model; when it finds no subject the alpha stays all zero, as in
// learned.
Outcome classical(const cv::Mat& rgba) {
    const auto start = std::chrono::steady_clock::now();
    const std::optional<cv::Mat> mask = former::findSubjectMask(rgba);
    Outcome out{mask ? *mask : cv::Mat::zeros(rgba.size(), CV_8U)};
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

// The picture, the truth, and each cut-out over a checkerboard, side by side.
void preview(const std::string& path, const Composite& c, const cv::Mat& a, const cv::Mat& b) {
    // This scale fits the longer side to 320 px. Every panel uses it, so hconcat gets equal
    // heights.
    const double scale = 320.0 / std::max(c.rgba.cols, c.rgba.rows);
    auto shrink = [&](const cv::Mat& m) {
        cv::Mat s;
        cv::resize(m, s, {}, scale, scale, cv::INTER_AREA);
        return s;
    };
    auto over = [&](const cv::Mat& alpha) {
        cv::Mat out(c.rgba.size(), CV_8UC3);
        for (int y = 0; y < out.rows; ++y)
            for (int x = 0; x < out.cols; ++x) {
                const cv::Vec4b p = c.rgba.at<cv::Vec4b>(y, x);
                // A checkerboard of 16 px squares in two greys, so that transparent parts show
                // clearly.
                const int k = ((x / 16 + y / 16) % 2) ? 200 : 120, al = alpha.at<uchar>(y, x);
                for (int ch = 0; ch < 3; ++ch)
                    out.at<cv::Vec3b>(y, x)[2 - ch] = uchar((p[ch] * al + k * (255 - al)) / 255);
            }
        return shrink(out);
    };
    cv::Mat bgr, truth;
    cv::cvtColor(c.rgba, bgr, cv::COLOR_RGBA2BGR);
    // The grey truth is made three-channel, since hconcat needs the same type in every panel.
    cv::cvtColor(c.truth, truth, cv::COLOR_GRAY2BGR);
    cv::Mat row;
    cv::hconcat(std::vector<cv::Mat>{shrink(bgr), shrink(truth), over(a), over(b)}, row);
    cv::imwrite(path, row);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cutout_quality SUBJECTS_DIR [PREVIEW_DIR [NAME_PART]]\n");
        return 2;
    }
    Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR));
    // Nothing here catches the exception for a missing render, so the bench stops.
    const std::vector<Composite> composites = makeComposites(argv[1]);
    std::printf("%-21s %-12s | %6s %6s %6s %6s %6s %6s | %6s %6s %6s %6s %6s %6s\n", "picture", "kind", "IoU", "alpha",
                "edge", "bgkept", "lost", "s", "IoU", "alpha", "edge", "bgkept", "lost", "s");
    std::printf("%-34s | %-41s | %s\n", "", "learned model", "former border model");
    Quality sumNew, sumOld;
    double timeNew = 0, timeOld = 0;
    // An empty part matches every name, since find of an empty string returns 0.
    const std::string only = argc > 3 ? argv[3] : "";
    // Counts the pictures taken; the means below divide by it.
    double n = 0;
    for (const Composite& c : composites) {
        if (c.name.find(only) == std::string::npos) continue;
        ++n;
        const Outcome a = learned(c.rgba), b = classical(c.rgba);
        const Quality qa = measure(a.alpha, c.truth), qb = measure(b.alpha, c.truth);
        std::printf("%-21s %-12s | %6.3f %6.3f %6.3f %6.3f %6.3f %6.2f | %6.3f %6.3f %6.3f %6.3f %6.3f %6.2f\n",
                    c.name.c_str(), c.kind.c_str(), qa.iou, qa.alphaError, qa.edgeError, qa.keptBackground,
                    qa.lostSubject, a.seconds, qb.iou, qb.alphaError, qb.edgeError, qb.keptBackground, qb.lostSubject,
                    b.seconds);
        // Adds both removers' metrics to their running sums; the times are summed separately
        // below.
        for (auto [sum, q] : {std::pair{&sumNew, qa}, std::pair{&sumOld, qb}}) {
            sum->iou += q.iou;
            sum->alphaError += q.alphaError;
            sum->edgeError += q.edgeError;
            sum->keptBackground += q.keptBackground;
            sum->lostSubject += q.lostSubject;
        }
        timeNew += a.seconds;
        timeOld += b.seconds;
        // A non-empty first option writes the side-by-side preview, plus the full-size picture and
        // the learned remover's alpha.
        if (argc > 2 && *argv[2]) {
            const std::string stem = std::string(argv[2]) + "/" + c.name;
            preview(stem + ".png", c, a.alpha, b.alpha);
            // Full size, to look closely at what the learned remover made of it.
            cv::Mat bgr;
            cv::cvtColor(c.rgba, bgr, cv::COLOR_RGBA2BGR);
            cv::imwrite(stem + "-picture.png", bgr);
            cv::imwrite(stem + "-alpha.png", a.alpha);
        }
    }
    std::printf("%-21s %-12s | %6.3f %6.3f %6.3f %6.3f %6.3f %6.2f | %6.3f %6.3f %6.3f %6.3f %6.3f %6.2f\n", "mean",
                std::to_string(int(n)).c_str(), sumNew.iou / n, sumNew.alphaError / n, sumNew.edgeError / n,
                sumNew.keptBackground / n, sumNew.lostSubject / n, timeNew / n, sumOld.iou / n, sumOld.alphaError / n,
                sumOld.edgeError / n, sumOld.keptBackground / n, sumOld.lostSubject / n, timeOld / n);
    // No subject at all: both removers should say so rather than cut
    // something out of the background.
    std::printf("\n%-18s | %-14s | %s\n", "empty background", "learned", "former border model");
    // The empty grounds have an all-zero truth, so each remover gets a verdict here instead of the
    // metrics.
    for (const Composite& c : makeEmptyBackgrounds()) {
        if (c.name.find(only) == std::string::npos) continue;
        const Outcome a = learned(c.rgba), b = classical(c.rgba);
        auto verdict = [](const Outcome& o) {
            // The share of pixels a remover kept above 127. Zero is the wanted answer; anything
            // else prints as a rounded percentage.
            const double share = double(cv::countNonZero(o.alpha > 127)) / double(o.alpha.total());
            return share == 0 ? std::string("no subject") : "cut " + std::to_string(int(share * 100 + 0.5)) + " %";
        };
        std::printf("%-18s | %-14s | %s\n", c.name.c_str(), verdict(a).c_str(), verdict(b).c_str());
    }
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    // RUSAGE_CHILDREN reports on child processes that have been waited for; its ru_maxrss is the
    // largest of them, not their sum.
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("peak memory: bench process %.0f MiB, largest model process %.0f MiB\n", self.ru_maxrss / 1024.0,
                children.ru_maxrss / 1024.0);
    return 0;
}
