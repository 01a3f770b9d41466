/*
 * Runs the real model program from the build's bundle on generated scenes and image fixtures, then
 * scores each cut-out's alpha against a ground-truth mask. The scores are overlap (IoU), untouched
 * subject colours, a fully cleared background, the source's own transparency kept, noSubject for
 * pictures with nothing to find, and a hole enclosed by the subject being cleared. The fixture and
 * the overlap helper share one pixel layout: cut-outs are converted to RGBA8888 premultiplied and
 * truths to Grayscale8.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "GeneratedScenes.h"
#include "Velmora/Basics/AppError.h"
#include "Velmora/BackgroundRemover/BackgroundRemover.h"
#include "Velmora/platform/Bundle.h"

using namespace velmora;

namespace {

// The build's bundle, with the real model program and the fetched model.
class RealModel : public ::testing::Test {
protected:
    // The bundle root is overridden for each test and reset in the destructor, so later tests do
    // not inherit it.
    RealModel() { Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR)); }
    ~RealModel() override { Bundle::setRootOverride(std::nullopt); }
};

// Intersection over union of the cut-out's alpha (above half) with the truth,
// optionally inside one box only.
double overlap(const QImage& cut, const QImage& truth, QRect box = {}) {
    // A null box, the default, means the whole picture.
    if (box.isNull()) box = truth.rect();
    long long inter = 0, uni = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar* a = cut.constScanLine(y);
        const uchar* t = truth.constScanLine(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            // Alpha is read at byte 4x+3, so cut must have four bytes per pixel with alpha last.
            // The truth is read as one byte per pixel.
            const bool mine = a[4 * x + 3] > 127, real = t[x] > 127;
            inter += mine && real;
            uni += mine || real;
        }
    }
    // If neither mask has any pixel in the box, the union is empty and the box counts as a perfect
    // 1.0 rather than dividing by zero.
    return uni ? double(inter) / double(uni) : 1.0;
}

}  // namespace

TEST_F(RealModel, CutsOutBothSubjectsOnEveryBackground) {
    struct Case {
        const char* name;
        scenes::Background background;
        double minOverlap;
    };
    // The grainy texture gets a lower bar, 0.90, than the plain and gradient backgrounds.
    const Case cases[] = {
        {"plain", scenes::Background::plain, 0.95},
        {"gradient", scenes::Background::gradient, 0.95},
        {"texture", scenes::Background::texture, 0.90},
    };
    for (const auto& c : cases) {
        const scenes::Scene scene = scenes::twoObjects(800, 600, c.background);
        const QImage cut = BackgroundRemover::removeBackground(scene.picture);
        ASSERT_EQ(cut.size(), scene.picture.size()) << c.name;
        ASSERT_TRUE(cut.hasAlphaChannel());
        // The source picture is RGBA8888 premultiplied too, so bytes can be compared directly with
        // it.
        const QImage rgba = cut.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        const double all = overlap(rgba, scene.truth);
        // Each subject's box is grown by 20 px on every side, so stray alpha just outside a
        // subject counts against that subject's score.
        const double first = overlap(rgba, scene.truth, scene.first.adjusted(-20, -20, 20, 20));
        const double second = overlap(rgba, scene.truth, scene.second.adjusted(-20, -20, 20, 20));
        std::printf("%-8s IoU %.4f (first %.4f, second %.4f)\n", c.name, all, first, second);
        EXPECT_GT(all, c.minOverlap) << c.name;
        EXPECT_GT(first, c.minOverlap) << c.name << ": first subject kept";
        EXPECT_GT(second, c.minOverlap) << c.name << ": second subject kept";
    }
}

TEST_F(RealModel, KeepsSubjectColoursAndClearsTheBackground) {
    const scenes::Scene scene = scenes::twoObjects(400, 300, scenes::Background::gradient);
    const QImage cut =
        BackgroundRemover::removeBackground(scene.picture).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Away from the outlines: subject pixels untouched, background fully clear.
    long long wrongInside = 0, wrongOutside = 0, inside = 0, outside = 0;
    // The range 4..295 by 4..395 keeps the 9x9 window around each pixel inside the 400x300
    // picture. Only pixels whose whole window is subject, or whole window is background, are
    // judged.
    for (int y = 4; y < 296; ++y) {
        for (int x = 4; x < 396; ++x) {
            bool allIn = true, allOut = true;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const bool in = scene.truth.constScanLine(y + dy)[x + dx] > 127;
                    allIn &= in;
                    allOut &= !in;
                }
            const uchar* c = cut.constScanLine(y) + 4 * x;
            const uchar* s = scene.picture.constScanLine(y) + 4 * x;
            if (allIn) {
                ++inside;
                // With alpha at 255, premultiplied bytes equal the straight colour, so any change
                // to an interior pixel is counted.
                wrongInside += !(c[3] == 255 && c[0] == s[0] && c[1] == s[1] && c[2] == s[2]);
            } else if (allOut) {
                ++outside;
                wrongOutside += c[3] != 0;
            }
        }
    }
    // Requiring over 10000 interior pixels keeps the zero counts below from passing on an empty
    // set.
    EXPECT_GT(inside, 10000);
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);
}

TEST_F(RealModel, FindsNoSubjectInAUniformOrEmptyPicture) {
    QImage uniform(300, 200, QImage::Format_RGBA8888_Premultiplied);
    uniform.fill(QColor(90, 140, 200));
    QImage clear(300, 200, QImage::Format_RGBA8888_Premultiplied);
    clear.fill(Qt::transparent);
    // The same gradient is painted back over the whole scene, which erases the subjects. For w =
    // 300, the scene's end point w * 0.3 is 90, which is reused here.
    QImage gradientOnly = scenes::twoObjects(300, 200, scenes::Background::gradient).picture;
    {
        QPainter p(&gradientOnly);
        QLinearGradient g(0, 0, 90, 200);
        g.setColorAt(0, QColor(170, 205, 235));
        g.setColorAt(1, QColor(250, 215, 180));
        p.fillRect(gradientOnly.rect(), g);
    }
    // An AppError of another kind fails the EXPECT, and any other exception escapes and fails the
    // test.
    for (const QImage& picture : {uniform, clear, gradientOnly, QImage()}) {
        try {
            BackgroundRemover::removeBackground(picture);
            ADD_FAILURE() << "expected noSubject for a " << picture.width() << "x" << picture.height() << " picture";
        } catch (const AppError& e) {
            EXPECT_EQ(e.kind(), AppError::Kind::noSubject);
        }
    }
}

TEST_F(RealModel, KeepsTheSourcesOwnTransparency) {
    scenes::Scene scene = scenes::twoObjects(400, 300, scenes::Background::plain);
    // Punch a transparent hole into the first subject.
    const QRect hole(scene.first.center().x() - 10, scene.first.center().y() - 10, 20, 20);
    for (int y = hole.top(); y <= hole.bottom(); ++y)
        std::fill_n(scene.picture.scanLine(y) + 4 * hole.left(), 4 * hole.width(), uchar(0));
    const QImage cut =
        BackgroundRemover::removeBackground(scene.picture).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // ASSERT stops the test at the first pixel in the hole that is not clear.
    for (int y = hole.top(); y <= hole.bottom(); ++y)
        for (int x = hole.left(); x <= hole.right(); ++x) ASSERT_EQ(cut.constScanLine(y)[4 * x + 3], 0);
}

TEST_F(RealModel, CutsARealisticSubjectWithAHoleOutOfAPhotoWithinTolerance) {
    // A basket render (Fluent Emoji, MIT) over an out-of-focus room.
    const QImage picture(QStringLiteral(VELMORA_SOURCE_DIR "/tests/cutout/fixtures/basket-on-photo.png"));
    const QImage truth = QImage(QStringLiteral(VELMORA_SOURCE_DIR "/tests/cutout/fixtures/basket-on-photo-truth.png"))
                             .convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(truth.size(), picture.size());
    const QImage cut =
        BackgroundRemover::removeBackground(picture).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    long long error = 0;
    for (int y = 0; y < truth.height(); ++y)
        for (int x = 0; x < truth.width(); ++x)
            error += std::abs(cut.constScanLine(y)[4 * x + 3] - truth.constScanLine(y)[x]);
    // The error sum is divided by 255 times the pixel count to give a 0..1 mean, so the limit of
    // 0.02 allows about 5 of 255 alpha levels per pixel on average.
    const double meanError = double(error) / (255.0 * truth.width() * truth.height());
    std::printf("basket IoU %.4f, mean alpha error %.4f\n", overlap(cut, truth), meanError);
    EXPECT_GT(overlap(cut, truth), 0.95);
    EXPECT_LT(meanError, 0.02);

    // Inside the handle the room shows through: background enclosed by the
    // subject (found as truth background that cannot reach the border).
    QImage outside(truth.size(), QImage::Format_Grayscale8);
    // Flood fill from every border pixel through truth background, using a vector as a stack.
    // Range and visited checks happen when a point is popped, so off-picture neighbours can be
    // pushed freely.
    outside.fill(0);
    std::vector<QPoint> open;
    for (int x = 0; x < truth.width(); ++x) open.insert(open.end(), {{x, 0}, {x, truth.height() - 1}});
    for (int y = 0; y < truth.height(); ++y) open.insert(open.end(), {{0, y}, {truth.width() - 1, y}});
    while (!open.empty()) {
        const QPoint p = open.back();
        open.pop_back();
        if (!truth.rect().contains(p) || outside.constScanLine(p.y())[p.x()] || truth.constScanLine(p.y())[p.x()])
            continue;
        outside.scanLine(p.y())[p.x()] = 255;
        open.insert(open.end(), {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
    }
    long long hole = 0, cleared = 0;
    for (int y = 0; y < truth.height(); ++y)
        for (int x = 0; x < truth.width(); ++x)
            if (!truth.constScanLine(y)[x] && !outside.constScanLine(y)[x]) {
                ++hole;
                cleared += cut.constScanLine(y)[4 * x + 3] < 128;
            }
    ASSERT_GT(hole, 100) << "the fixture has a hole";
    // More than 90% of the hole's pixels must end with alpha below 128.
    EXPECT_GT(double(cleared) / double(hole), 0.9);
}

TEST_F(RealModel, CutsASubjectOffALoudBusyBackground) {
    // An apple render (Fluent Emoji, MIT) over a sharp room full of bright
    // things, which compete with it for the model's attention.
    const QImage picture(QStringLiteral(VELMORA_SOURCE_DIR "/tests/cutout/fixtures/apple-on-busy-room.png"));
    const QImage truth =
        QImage(QStringLiteral(VELMORA_SOURCE_DIR "/tests/cutout/fixtures/apple-on-busy-room-truth.png"))
            .convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(truth.size(), picture.size());
    const QImage cut =
        BackgroundRemover::removeBackground(picture).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // At its first look the model finds almost nothing here (IoU 0.04); the
    // finer look finds the apple.
    std::printf("apple on a busy room IoU %.4f\n", overlap(cut, truth));
    EXPECT_GT(overlap(cut, truth), 0.85);
}
