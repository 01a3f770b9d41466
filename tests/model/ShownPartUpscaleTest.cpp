// A print that fills the sheet enlarges only the part of the picture that
// shows: with the real CPU upscaler and model, its sheet against the sheet
// of the whole enlargement.
#include "Velmora/AppModel/JobContext.h"
#include "Velmora/AppModel/JobSteps.h"
#include "Velmora/platform/Bundle.h"

#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace velmora;

namespace {

// Texture over gradients, with hard-edged shapes: the network's reach shows.
QImage textured(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(64));
            const bool shape = (x / 24 + y / 24) % 3 == 0;
            image.setPixelColor(x, y,
                                shape ? QColor(20 + noise, 40, 200 - noise)
                                      : QColor(x * 255 / width, (y * 255 / height + noise) % 256, 128));
        }
    return image;
}

int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            largest = std::max(
                {largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
        }
    return largest;
}

}  // namespace

TEST(ShownPartUpscale, SheetMatchesTheWholeEnlargement) {
    const QString bundle = QStringLiteral(VELMORA_BUNDLE_DIR);
    if (!QFileInfo(bundle + QStringLiteral("/bin/velmora-upscale")).isExecutable() ||
        !QFileInfo::exists(bundle + QStringLiteral("/bin/models/realesrgan-x4plus.bin")))
        GTEST_SKIP() << "velmora-upscale or the model is not in the bundle (scripts/fetch-upscaler)";
    Bundle::setRootOverride(bundle);
    qputenv("VELMORA_UPSCALER", "cpu");
    // fp32, where tiles agree with the whole within a level.
    qputenv("ONEDNN_MAX_CPU_ISA", "AVX512_CORE");

    const Job job{.id = {},
                  .source = {},
                  .image = {},
                  .purpose = Purpose::enlarge(4),
                  .prefix = {},
                  .plan = {},
                  .blocks = {},
                  .printerProfile = {}};
    const JobContext context(job, {}, {}, {});
    const QImage picture = textured(400, 160);
    // A needed scale of 2 keeps the picture's size before the upscale; the
    // sheet shows about a quarter of its width.
    const double needScale = 2;
    const QSize canvas(210, 330);
    const QImage whole = JobSteps::upscaled(context, picture, needScale);
    ASSERT_EQ(whole.size(), QSize(1600, 640));
    const struct {
        const char* name;
        QPointF focus;
    } rows[] = {{"left", {0, 0.5}}, {"right of the middle", {0.7, 0.5}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const JobSteps::Partial part = JobSteps::upscaledShown(context, picture, needScale, canvas, row.focus);
        EXPECT_LT(part.part.width(), 1600);
        EXPECT_EQ(part.whole, whole.size());
        EXPECT_EQ(part.image.size(), part.part.size());
        const QImage expected = JobSteps::placed(whole, canvas, true, row.focus, false);
        const QImage sheet = JobSteps::placed(part, canvas, true, row.focus, false);
        EXPECT_LE(largestDifference(sheet, expected), 1);
    }
    Bundle::setRootOverride(std::nullopt);
    qunsetenv("VELMORA_UPSCALER");
    qunsetenv("ONEDNN_MAX_CPU_ISA");
}
