#pragma once

#include <QObject>
#include <QVariantList>

namespace velmora {

// The About window's data for QML: the component list, the version text and
// each licence text.
class AboutInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList items READ items CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    explicit AboutInfo(QObject* parent = nullptr);

    static QVariantList items();
    static QString version();
    Q_INVOKABLE static QString licenceText(int index);
};

}  // namespace velmora
