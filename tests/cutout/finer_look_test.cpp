#include "FakeBundle.h"
#include "ThrownAppError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <opencv2/imgproc.hpp>

#include "Velmora/BackgroundRemover/BackgroundRemover.h"
#include "Velmora/BackgroundRemover/Texts.h"

using namespace velmora;

namespace {

constexpr int kSide = 256;
const QString kProgram = QStringLiteral("velmora-subject");

// Where things lie, in picture pixels.
const cv::Rect kBottle(80, 20, 96, 216), kLabel(92, 80, 72, 80);
const cv::Point kCentre(128, 128);
constexpr int kRingOuter = 90, kRingInner = 45;

// A green bottle with a light printed label on a plain backdrop.
QImage labelledBottle() {
    cv::Mat picture(kSide, kSide, CV_8UC4, cv::Scalar(242, 242, 240, 255));
    picture(kBottle).setTo(cv::Scalar(50, 130, 60, 255));
    picture(kLabel).setTo(cv::Scalar(250, 248, 238, 255));
    for (int line = 0; line < 4; ++line)
        picture(cv::Rect(kLabel.x + 12, kLabel.y + 14 + 16 * line, 48, 5)).setTo(cv::Scalar(40, 40, 50, 255));
    // The QImage only wraps the Mat's buffer, so copy() is needed before the Mat is freed on
    // return; the Scalar channels are in RGBA order here.
    return QImage(picture.data, kSide, kSide, int(picture.step), QImage::Format_RGBA8888).copy();
}

QImage goldRing() {
    cv::Mat picture(kSide, kSide, CV_8UC4, cv::Scalar(242, 242, 240, 255));
    cv::circle(picture, kCentre, kRingOuter, cv::Scalar(200, 150, 40, 255), cv::FILLED);
    cv::circle(picture, kCentre, kRingInner, cv::Scalar(242, 242, 240, 255), cv::FILLED);
    return QImage(picture.data, kSide, kSide, int(picture.step), QImage::Format_RGBA8888).copy();
}

// The model's answer at `side`: the bottle without its label, or the ring
// without its opening.
QImage answer(bool bottle, int side) {
    cv::Mat p(side, side, CV_16U, cv::Scalar(0));
    // At side 512, k is 2, so the bottle becomes (160, 40, 192, 432), and the ring radii become
    // 180 and 90 around (256, 256); 65535 marks full foreground.
    const double k = double(side) / kSide;
    const auto scaled = [k](cv::Rect r) {
        return cv::Rect(int(r.x * k), int(r.y * k), int(r.width * k), int(r.height * k));
    };
    if (bottle) {
        p(scaled(kBottle)).setTo(65535);
        p(scaled(kLabel)).setTo(0);
    } else {
        cv::circle(p, kCentre * k, int(kRingOuter * k), cv::Scalar(65535), cv::FILLED);
        cv::circle(p, kCentre * k, int(kRingInner * k), cv::Scalar(0), cv::FILLED);
    }
    QImage image(side, side, QImage::Format_Grayscale16);
    // The copy goes row by row because QImage scan lines may be padded; each 16-bit pixel takes
    // two bytes.
    for (int y = 0; y < side; ++y) std::memcpy(image.scanLine(y), p.ptr(y), size_t(side) * 2);
    return image;
}

// A stand-in model program that answers from files and notes each look.
void addStandIn(const FakeBundle& bundle, bool bottle, bool withFineModel) {
    // $1 is the model path and $3 the output: a path containing 1024 touches fine-ran and answers
    // with the 1024 mask, and any other path answers with the 512 one.
    bundle.addScript(kProgram, "d=\"$(dirname \"$0\")\"\n"
                               "case \"$1\" in *1024*) touch \"$d/fine-ran\"; cp \"$d/fine.png\" \"$3\";;\n"
                               "*) cp \"$d/first.png\" \"$3\";; esac");
    ASSERT_TRUE(answer(bottle, 512).save(bundle.file(QStringLiteral("bin/first.png"))));
    ASSERT_TRUE(answer(bottle, 1024).save(bundle.file(QStringLiteral("bin/fine.png"))));
    QDir(bundle.bin()).mkpath(QStringLiteral("models"));
    bundle.addFile(QStringLiteral("models/isnet-general-512.onnx"), "x", 0644);
    // The model files only have to exist; leaving out the 1024 one is what the last test relies
    // on.
    if (withFineModel) bundle.addFile(QStringLiteral("models/isnet-general-1024.onnx"), "x", 0644);
}

int alphaAt(const QImage& cut, cv::Point p) { return qAlpha(cut.pixel(p.x, p.y)); }

}  // namespace

TEST(FinerLook, ALabelTakenForBackdropIsLookedAtAgainAndKept) {
    FakeBundle bundle;
    addStandIn(bundle, true, true);
    const QImage cut = BackgroundRemover::removeBackground(labelledBottle());
    EXPECT_TRUE(QFile::exists(bundle.file(QStringLiteral("bin/fine-ran"))));
    for (const cv::Point p : {cv::Point(kLabel.x + 4, kLabel.y + 6), cv::Point(128, 120), cv::Point(128, 200)})
        EXPECT_EQ(alphaAt(cut, p), 255) << p;
    EXPECT_EQ(alphaAt(cut, {20, 20}), 0);
    EXPECT_EQ(alphaAt(cut, {230, 128}), 0);
}

TEST(FinerLook, ARealHoleIsClearedWithoutAFinerLook) {
    FakeBundle bundle;
    addStandIn(bundle, false, true);
    const QImage cut = BackgroundRemover::removeBackground(goldRing());
    EXPECT_FALSE(QFile::exists(bundle.file(QStringLiteral("bin/fine-ran"))));
    EXPECT_EQ(alphaAt(cut, kCentre), 0);
    // (45 + 90) / 2 is 67, so this is the point 67 pixels below the centre, in the middle of the
    // ring body.
    EXPECT_EQ(alphaAt(cut, kCentre + cv::Point(0, (kRingInner + kRingOuter) / 2)), 255);
}

TEST(FinerLook, AMissingFineModelIsAClearErrorWhenALabelWasTakenForBackdrop) {
    FakeBundle bundle;
    addStandIn(bundle, true, false);
    EXPECT_EQ(appErrorOf([] { BackgroundRemover::removeBackground(labelledBottle()); }),
              AppError::toolMessage(RemoverTexts::modelMissing));
}
