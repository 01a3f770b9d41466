#pragma once

#include <QColor>

namespace velmora {

// The few colours the painted items share with the QML theme (Theme.qml
// holds the same values).
namespace Palette {

inline QColor primary() { return QColor(0x1d, 0x1d, 0x1f); }
inline QColor secondary() { return QColor(0x6e, 0x6e, 0x73); }
inline QColor accent() { return QColor(0x0a, 0x84, 0xff); }
inline QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

}  // namespace Palette

}  // namespace velmora
