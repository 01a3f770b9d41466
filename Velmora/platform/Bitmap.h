#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

namespace velmora {

// The application's pictures: 8-bit RGBA, premultiplied alpha last, sRGB.
class Bitmap {
public:
    static constexpr QImage::Format format = QImage::Format_RGBA8888_Premultiplied;

    // An sRGB bitmap filled with `fill` (transparent unless said); a null
    // image when it cannot be allocated.
    static QImage create(int width, int height, Qt::GlobalColor fill = Qt::transparent);
    // Any picture in the application's form: other colour spaces converted to
    // sRGB, pixels converted to the format above. A picture without a colour
    // space is taken as sRGB. A null image stays null.
    static QImage toSrgb(const QImage& image);
    static QImage toSrgb(QImage&& image);
    // True when the picture already is in the application's form.
    static bool isAppForm(const QImage& image);
    // True when no pixel of a picture in the application's form is even
    // partly transparent.
    static bool isOpaque(const QImage& image);
    // Draws a picture into target, converting its colours to sRGB first.
    static void draw(QPainter& painter, const QRectF& target, const QImage& image);
};

}  // namespace velmora
