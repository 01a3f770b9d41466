/*
 * Declares the QML size map item. presetId and landscape are writable inputs and help is
 * read-only. All three properties share one changed signal, so writing either input also makes QML
 * read help again.
 */
#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The size map drawn: the shown paper sizes anchored bottom-left, the chosen
// one filled.
class SizeMapItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString presetId READ presetId WRITE setPresetId NOTIFY changed)
    Q_PROPERTY(bool landscape READ landscape WRITE setLandscape NOTIFY changed)
    Q_PROPERTY(QString help READ help NOTIFY changed)

public:
    explicit SizeMapItem(QQuickItem* parent = nullptr);

    QString presetId() const { return m_presetId; }
    void setPresetId(const QString& id);
    bool landscape() const { return m_landscape; }
    void setLandscape(bool on);
    QString help() const;

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QString m_presetId;
    bool m_landscape = false;
};

}  // namespace velmora
