#pragma once

#include "Velmora/Basics/PrintPreset.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace velmora {

// The small picture of real paper sizes beside the preview: the banner is
// compared with A4 and A1, every other size with A4 to A1.
struct SizeMap {
    struct Box {
        QString id;
        QRectF rect;  // anchored at the canvas' bottom-left corner
        bool current = false;
    };

    // The presets shown for `current`, in table order.
    static QList<PrintPreset> shown(const PrintPreset& current);
    // The boxes in drawing order, largest first.
    static QList<Box> boxes(const PrintPreset& current, bool landscape, QSizeF canvas);
    static QString help(const PrintPreset& current);
};

}  // namespace velmora
