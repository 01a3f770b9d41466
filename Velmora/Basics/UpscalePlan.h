#pragma once

#include <QString>
#include <QtGlobal>

namespace velmora {

// The plan of an AI enlargement by a whole factor.
struct UpscalePlan {
    // The largest result the enlargement may produce.
    static constexpr qint64 maxPixels = 120'000'000;

    UpscalePlan(qint64 width, qint64 height, int factor);

    qint64 outputWidth = 0;
    qint64 outputHeight = 0;
    bool allowed = false;  // outputWidth × outputHeight ≤ maxPixels
    QString description;   // the status text for this plan

    friend bool operator==(const UpscalePlan&, const UpscalePlan&) = default;
};

}  // namespace velmora
