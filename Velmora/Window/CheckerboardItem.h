#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The checkerboard as a QML item of any size.
class CheckerboardItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit CheckerboardItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

}  // namespace velmora
