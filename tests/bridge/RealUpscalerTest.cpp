// One run of the AI upscaler the build puts into the bundle, on a tiny picture:
// it is slow on a CPU Vulkan device.
#include "Velmora/BundledTools/Upscaler.h"
#include "Velmora/platform/Bundle.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <vector>

using namespace velmora;

TEST(RealUpscaler, EnlargesATinyPictureFourTimesAndReportsProgress)
{
    const QString bundle = QStringLiteral(VELMORA_BUNDLE_DIR);
    if (!QFileInfo(bundle + QStringLiteral("/bin/realesrgan-ncnn-vulkan")).isExecutable())
        GTEST_SKIP() << "the upscaler is not in the bundle (scripts/fetch-upscaler)";
    Bundle::setRootOverride(bundle);

    QTemporaryDir dir;
    QImage picture(16, 12, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 16, y * 20, 128));
    const QString input = dir.filePath(QStringLiteral("작은 그림.png"));
    const QString output = dir.filePath(QStringLiteral("out.png"));
    ASSERT_TRUE(picture.save(input, "PNG"));

    std::mutex lock;
    std::vector<double> progress;
    Upscaler::upscale(input, output, [&](double f) {
        std::lock_guard guard(lock);
        progress.push_back(f);
    });
    Bundle::setRootOverride(std::nullopt);

    const QImage result(output);
    EXPECT_EQ(result.size(), QSize(64, 48));
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    // A 4x model keeps the picture: the enlarged gradient still runs the same way.
    EXPECT_LT(qRed(result.pixel(2, 24)), qRed(result.pixel(61, 24)));
    EXPECT_LT(qGreen(result.pixel(32, 2)), qGreen(result.pixel(32, 45)));
}
