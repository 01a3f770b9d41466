#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace velmora {

// One paper size of the fixed catalogue, in portrait orientation.
struct PrintPreset {
    QString id;    // short size name used in titles and messages
    QString name;  // long label with the trim size
    double widthMM = 0;
    double heightMM = 0;
    double dpi = 0;  // target print resolution

    // A4, A3, A2 (300 dpi), A1 (150 dpi), banner (120 dpi), in this order.
    static const QList<PrintPreset>& all();

    friend bool operator==(const PrintPreset&, const PrintPreset&) = default;
};

size_t qHash(const PrintPreset& preset, size_t seed = 0) noexcept;

}  // namespace velmora
