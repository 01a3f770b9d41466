#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// A picture fitted into the item keeping its proportions, centred; on a
// checkerboard when it has transparency, with a soft shadow when asked.
class PictureItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool checkerboard READ checkerboard WRITE setCheckerboard NOTIFY checkerboardChanged)
    Q_PROPERTY(bool shadow READ shadow WRITE setShadow NOTIFY shadowChanged)
    Q_PROPERTY(QRectF pictureRect READ pictureRect NOTIFY pictureRectChanged)

public:
    explicit PictureItem(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    bool checkerboard() const { return m_checkerboard; }
    void setCheckerboard(bool on);
    bool shadow() const { return m_shadow; }
    void setShadow(bool on);
    // Where the picture lands in the item.
    QRectF pictureRect() const;

    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void checkerboardChanged();
    void shadowChanged();
    void pictureRectChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QImage m_image;
    bool m_checkerboard = false;
    bool m_shadow = false;
};

}  // namespace velmora
