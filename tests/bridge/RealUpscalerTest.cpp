// Runs of the AI upscalers the build puts into the bundle, on tiny pictures:
// the Vulkan one is slow on a CPU Vulkan device.
#include "Velmora/BundledTools/Upscaler.h"
#include "Velmora/platform/Bundle.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

// Parameterised by engine. Each run points Bundle at the build's real bundle directory and forces
// the engine through VELMORA_UPSCALER.
class RealUpscaler : public ::testing::TestWithParam<Upscaler::Engine> {
protected:
    void SetUp() override {
        const QString bundle = QStringLiteral(VELMORA_BUNDLE_DIR);
        const QString name = Upscaler::executableName(GetParam());
        // Skips rather than fails when the executable or the x4plus model is absent, so builds
        // without the fetched upscaler still pass.
        if (!QFileInfo(bundle + QStringLiteral("/bin/") + name).isExecutable() ||
            !QFileInfo::exists(bundle + QStringLiteral("/bin/models/realesrgan-x4plus.bin")))
            GTEST_SKIP() << name.toStdString() << " or the model is not in the bundle (scripts/fetch-upscaler)";
        Bundle::setRootOverride(bundle);
        // cpu becomes "cpu" and vulkan becomes "ncnn", the two exact values the engine chooser
        // honours as forced choices.
        qputenv("VELMORA_UPSCALER", GetParam() == Upscaler::Engine::cpu ? "cpu" : "ncnn");
    }
    // Restores the default bundle root and unsets the engine choice, so that later tests see
    // neither.
    void TearDown() override {
        Bundle::setRootOverride(std::nullopt);
        qunsetenv("VELMORA_UPSCALER");
    }

    // Red rises from left to right and green from top to bottom, which gives the direction checks
    // below something to compare. The Korean name with a space tests path passing. Returns an
    // empty string if saving fails.
    static QString picture(const QTemporaryDir& dir, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
        const QString path = dir.filePath(QStringLiteral("작은 그림.png"));
        return image.save(path, "PNG") ? path : QString();
    }
};

TEST_P(RealUpscaler, EnlargesATinyPictureFourTimesAndReportsProgress) {
    QTemporaryDir dir;
    const QString input = picture(dir, 16, 12);
    const QString output = dir.filePath(QStringLiteral("out.png"));

    std::mutex lock;
    std::vector<double> progress;
    Upscaler::upscale(input, output, [&](double f) {
        std::lock_guard guard(lock);
        progress.push_back(f);
    });

    // 16x12 enlarged four times gives 64x48.
    const QImage result(output);
    EXPECT_EQ(result.size(), QSize(64, 48));
    ASSERT_FALSE(progress.empty());
    // Whatever came before, the last report must be exactly 1.0.
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    // A 4x model keeps the picture: the enlarged gradient still runs the same way.
    EXPECT_LT(qRed(result.pixel(2, 24)), qRed(result.pixel(61, 24)));
    EXPECT_LT(qGreen(result.pixel(32, 2)), qGreen(result.pixel(32, 45)));
}

TEST_P(RealUpscaler, CancellingEndsTheRunWithinASecond) {
    if (GetParam() != Upscaler::Engine::cpu) GTEST_SKIP() << "the Vulkan upscaler is outside our control";
    QTemporaryDir dir;
    const QString input = picture(dir, 600, 400);
    const QString output = dir.filePath(QStringLiteral("out.png"));

    // At the first progress report, a separate thread stamps the time and requests stop, so that
    // cancelling lands while the tool is running. call_once keeps later reports from starting more
    // threads, and the jthread joins at scope exit.
    std::stop_source stop;
    std::chrono::steady_clock::time_point stopped;
    std::jthread canceller;
    std::once_flag once;
    EXPECT_ANY_THROW(Upscaler::upscale(
        input, output,
        [&](double) {
            std::call_once(once, [&] {
                canceller = std::jthread([&] {
                    stopped = std::chrono::steady_clock::now();
                    stop.request_stop();
                });
            });
        },
        stop.get_token()));
    // Time from the stop request until upscale has thrown.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    EXPECT_TRUE(stop.stop_requested());
    EXPECT_LT(seconds, 1.0);
    EXPECT_FALSE(QFileInfo::exists(output));
    // Only the input is left: no output and no stray temporary files in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("작은 그림.png")});
}

// Names the instances Cpu and Vulkan in the test output.
INSTANTIATE_TEST_SUITE_P(Engines, RealUpscaler, ::testing::Values(Upscaler::Engine::cpu, Upscaler::Engine::vulkan),
                         [](const auto& info) {
                             return std::string(info.param == Upscaler::Engine::cpu ? "Cpu" : "Vulkan");
                         });

}  // namespace
