#pragma once

// Pictures with known subjects for the background remover's tests and benchmark.

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace scenes {

enum class Background { plain, gradient, texture };

struct Scene {
    QImage picture;       // RGBA8888 premultiplied, opaque
    QImage truth;         // Grayscale8: 255 on the subjects
    QRect first, second;  // boxes of the two subjects
};

inline Scene twoObjects(int w, int h, Background background) {
    QImage picture(w, h, QImage::Format_RGBA8888_Premultiplied);
    QImage truth(w, h, QImage::Format_Grayscale8);
    truth.fill(0);
    {
        QPainter p(&picture);
        switch (background) {
            case Background::plain: p.fillRect(picture.rect(), QColor(245, 245, 242)); break;
            case Background::gradient: {
                QLinearGradient g(0, 0, w * 0.3, h);
                g.setColorAt(0, QColor(170, 205, 235));
                g.setColorAt(1, QColor(250, 215, 180));
                p.fillRect(picture.rect(), g);
                break;
            }
            case Background::texture: {
                p.fillRect(picture.rect(), QColor(226, 214, 190));
                break;
            }
        }
    }
    if (background == Background::texture) {
        // Light paper grain: small random variation around the base colour.
        QRandomGenerator random(42);
        for (int y = 0; y < h; ++y) {
            uchar* row = picture.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const int d = int(random.bounded(9)) - 4;
                for (int c = 0; c < 3; ++c) row[4 * x + c] = uchar(std::clamp(row[4 * x + c] + d, 0, 255));
            }
        }
    }
    const QRect first(int(w * 0.12), int(h * 0.25), int(w * 0.3), int(h * 0.45));
    const QRect second(int(w * 0.58), int(h * 0.2), int(w * 0.28), int(h * 0.28));
    QPainter p(&picture), t(&truth);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A striped mug-like block and a disc with a highlight: subjects with detail.
    p.fillRect(first, QColor(40, 110, 70));
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(first.left(), first.top() + i * first.height() / 4 + 6, first.width(), 6),
                   QColor(230, 180, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 40, 140));
    p.drawEllipse(second);
    p.setBrush(QColor(200, 120, 210));
    p.drawEllipse(second.adjusted(second.width() / 4, second.height() / 4, -second.width() / 2, -second.height() / 2));
    t.fillRect(first, Qt::white);
    t.setPen(Qt::NoPen);
    t.setBrush(Qt::white);
    t.drawEllipse(second);
    return {picture, truth, first, second};
}

}  // namespace scenes
