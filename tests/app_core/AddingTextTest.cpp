// Text blocks drawn into a finished picture.
#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/TextLayer/AppFont.h"
#include "Velmora/TextLayer/TextBlock.h"
#include "Velmora/TextLayer/TextRenderer.h"
#include "Velmora/platform/Bitmap.h"
#include "Velmora/platform/Bundle.h"

#include <QColorSpace>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// One block with a single item of white plain text at the given position and scale 0.15; each call
// makes fresh ids, so the two blocks in a test are distinct.
TextBlock whiteTitle(QPointF position) {
    TextBlock block;
    block.id = QUuid::createUuid();
    block.position = position;
    block.scale = 0.15;
    TextItem item;
    item.id = QUuid::createUuid();
    item.text = QStringLiteral("가격 12,000");
    item.effect = TextEffect::plain;
    item.color = RGBA::white();
    block.items = {item};
    return block;
}

TEST(AddingTextTest, GlyphsLandInsideTheirLayoutOnly) {
    // The application's fonts, from the build's bundle.
    Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR));
    AppFont::registerBundled();
    // The override is cleared right after registering, so later tests see the default root.
    Bundle::setRootOverride(std::nullopt);
    QImage picture(600, 400, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const double trimHeight = 380;
    const QList<TextBlock> blocks{whiteTitle({0.5, 0.3}), whiteTitle({0.4, 0.75})};

    const QImage out = ImageFile::addingText(picture, blocks, trimHeight);
    ASSERT_TRUE(Bitmap::isAppForm(out));
    ASSERT_EQ(out.size(), picture.size());

    QList<QRectF> boxes;
    for (const TextBlock& block : blocks)
        boxes << TextRenderer::layout(block, QSizeF(out.size()), trimHeight).bounds.adjusted(-2, -2, 2, 2);
    QList<int> litPerBox(boxes.size(), 0);
    int litOutside = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            // Only light pixels (grey 128 or more) count, since the picture is black and the text
            // white.
            if (qGray(out.pixel(x, y)) < 128) continue;
            bool inside = false;
            for (int i = 0; i < boxes.size(); ++i) {
                // Pixel centres are tested; a pixel inside both boxes counts for each.
                if (boxes[i].contains(x + 0.5, y + 0.5)) {
                    ++litPerBox[i];
                    inside = true;
                }
            }
            litOutside += inside ? 0 : 1;
        }
    }
    EXPECT_EQ(litOutside, 0);
    // Each block must have lit more than 200 pixels, so an empty layout cannot pass.
    for (int lit : litPerBox) EXPECT_GT(lit, 200);
    // The picture itself is kept and fully opaque.
    EXPECT_EQ(out.pixelColor(2, 2), QColor(Qt::black));
}

TEST(AddingTextTest, NoBlocksKeepsThePictureInSrgb) {
    QImage p3(4, 4, QImage::Format_RGB32);
    p3.fill(QColor(200, 100, 100));
    p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QImage out = ImageFile::addingText(p3, {}, 4);
    // With no blocks the result equals the picture converted to sRGB, not the Display P3 original.
    EXPECT_EQ(out.pixelColor(1, 1), Bitmap::toSrgb(p3).pixelColor(1, 1));
}

TEST(AddingTextTest, UnusableInputIsCannotSave) {
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QList<TextBlock> blocks{whiteTitle({0.5, 0.5})};
    // Zero, negative and NaN trim heights are each refused with AppError, as is a null picture
    // below.
    for (double trim : {0.0, -5.0, std::nan("")}) {
        SCOPED_TRACE(trim);
        EXPECT_THROW(ImageFile::addingText(picture, blocks, trim), AppError);
    }
    EXPECT_THROW(ImageFile::addingText(QImage(), blocks, 10), AppError);
}

}  // namespace
