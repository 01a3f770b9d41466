#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// One interface symbol, by its symbol name, drawn from the bundle's icon
// set in one colour; nothing when the name or its file is unknown.
class SymbolIconItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(SymbolIcon)
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool found READ found NOTIFY symbolChanged)

public:
    explicit SymbolIconItem(QQuickItem* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool found() const { return m_found; }

    void paint(QPainter* painter) override;

signals:
    void symbolChanged();
    void colorChanged();

private:
    QString m_symbol;
    bool m_found = false;
    QColor m_color = Qt::black;
};

}  // namespace velmora
