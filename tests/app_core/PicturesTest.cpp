// Bitmaps in the application's form and the photo-or-logo test.
#include "Velmora/Basics/ImageAnalysis.h"
#include "Velmora/platform/Bitmap.h"

#include <QColorSpace>
#include <QPainter>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A few flat colours on white, with antialiasing adding blends only along the edges. This is the
// kind of picture isPhotoLike must reject.
QImage flatLogo() {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 40));
    p.drawEllipse(QRectF(20, 20, 160, 160));
    p.setBrush(QColor(20, 60, 160));
    p.drawRect(QRectF(170, 40, 110, 120));
    p.setBrush(QColor(250, 200, 0));
    p.drawPolygon(QPolygonF({QPointF(100, 30), QPointF(160, 170), QPointF(40, 170)}));
    return image;
}

// Smooth gradients in every channel with a little texture, like a photograph.
QImage photoLike(int alpha = 255) {
    // In RGBA8888, each pixel's bytes are R, G, B, A in memory. The colours are stored
    // unpremultiplied, so they keep the values written whatever the alpha. For example, the blue
    // byte at x=1, y=1 is (7+13)%256 = 20.
    QImage image(256, 256, QImage::Format_RGBA8888);
    for (int y = 0; y < 256; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < 256; ++x) {
            row[4 * x] = uchar(x);
            row[4 * x + 1] = uchar(y);
            row[4 * x + 2] = uchar((x * 7 + y * 13) % 256);
            row[4 * x + 3] = uchar(alpha);
        }
    }
    return image;
}

// A gradient counts as a photograph at alpha 255 or 200 but not at 128. Colours under fully
// transparent pixels do not count, so a varied gradient at alpha 0 with one flat square is still
// not a photograph.
TEST(ImageAnalysisTest, PhotographsAndLogos) {
    struct Row {
        const char* what;
        QImage image;
        bool photoLike;
    };
    QImage transparent(200, 200, QImage::Format_RGBA8888);
    transparent.fill(Qt::transparent);
    // Every pixel starts with varied colours but alpha 0. The opaque blue square painted next is
    // the only visible content.
    QImage logoOnTransparent = photoLike(0);
    {
        QPainter p(&logoOnTransparent);
        p.fillRect(QRect(60, 60, 120, 120), QColor(10, 120, 220));
    }
    const Row rows[] = {
        {"flat logo", flatLogo(), false},
        {"photograph", photoLike(), true},
        {"photograph mostly opaque", photoLike(200), true},
        {"large photograph", photoLike().scaled(1600, 1200), true},
        {"photograph mostly transparent", photoLike(128), false},
        {"fully transparent", transparent, false},
        {"flat logo on many transparent colours", logoOnTransparent, false},
        {"null image", QImage(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ImageAnalysis::isPhotoLike(row.image), row.photoLike);
    }
}

// toSrgb resolves the colour table of indexed images, expands gray and keeps straight alpha as
// read through pixelColor. The tolerance of 1 allows for rounding when alpha is premultiplied and
// unpremultiplied again.
TEST(BitmapTest, ConvertsAnyPictureIntoTheAppForm) {
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    QImage gray(1, 1, QImage::Format_Grayscale8);
    gray.fill(QColor(100, 100, 100));
    QImage halfAlpha(1, 1, QImage::Format_ARGB32);
    halfAlpha.fill(QColor(255, 0, 0, 128));

    struct Row {
        const char* what;
        QImage image;
        QPoint at;
        QColor expected;
    };
    const Row rows[] = {
        {"indexed", indexed, {1, 0}, QColor(0, 0, 255)},
        {"gray", gray, {0, 0}, QColor(100, 100, 100)},
        {"straight alpha", halfAlpha, {0, 0}, QColor(255, 0, 0, 128)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QImage out = Bitmap::toSrgb(row.image);
        EXPECT_TRUE(Bitmap::isAppForm(out));
        EXPECT_EQ(out.size(), row.image.size());
        const QColor c = out.pixelColor(row.at);
        EXPECT_NEAR(c.red(), row.expected.red(), 1);
        EXPECT_NEAR(c.green(), row.expected.green(), 1);
        EXPECT_NEAR(c.blue(), row.expected.blue(), 1);
        EXPECT_NEAR(c.alpha(), row.expected.alpha(), 1);
    }
    // Premultiplied in memory: half-transparent red is stored as 128, 0, 0, 128.
    const QImage stored = Bitmap::toSrgb(halfAlpha);
    const uchar* p = stored.constScanLine(0);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_EQ(p[3], 128);
    // A null input gives a null result rather than an empty bitmap of some size.
    EXPECT_TRUE(Bitmap::toSrgb(QImage()).isNull());
}

TEST(BitmapTest, OtherColourSpacesAreConvertedToSrgb) {
    QImage p3(1, 1, QImage::Format_RGB32);
    p3.fill(QColor(200, 100, 100));
    p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));

    // The same numbers mean a more saturated red in Display P3.
    const QColor converted = Bitmap::toSrgb(p3).pixelColor(0, 0);
    // Only bounds are checked: red rises above 205 and green falls below 97, without fixing exact
    // conversion values.
    EXPECT_GT(converted.red(), 205);
    EXPECT_LT(converted.green(), 97);

    // Drawing converts too, whatever the painter does otherwise.
    QImage canvas = Bitmap::create(4, 4);
    ASSERT_FALSE(canvas.isNull());
    {
        QPainter painter(&canvas);
        Bitmap::draw(painter, QRectF(0, 0, 4, 4), p3);
    }
    // Bitmap::draw converts the source to sRGB first, so the painted pixel equals the toSrgb
    // result exactly and the canvas stays in sRGB.
    EXPECT_EQ(canvas.pixelColor(2, 2), converted);
    EXPECT_EQ(canvas.colorSpace(), QColorSpace(QColorSpace::SRgb));
}

TEST(BitmapTest, CreateGivesTransparentSrgbOrNothing) {
    const QImage image = Bitmap::create(3, 2);
    EXPECT_TRUE(Bitmap::isAppForm(image));
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    // A zero or negative dimension yields a null image instead of a failed allocation.
    EXPECT_TRUE(Bitmap::create(0, 5).isNull());
    EXPECT_TRUE(Bitmap::create(-1, 5).isNull());
}

}  // namespace
