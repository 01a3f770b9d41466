/*
 * Walks the presets from last to first. Each preset's trimmed size plus bleed on both sides is
 * turned to match the source's orientation, and the first preset whose pixel need the source meets
 * is returned.
 */
#include "Velmora/Basics/Limits.h"

#include "Velmora/Basics/PrintPlan.h"

#include <algorithm>

namespace velmora {

std::optional<PrintPreset> Limits::largestPrint(int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const QList<PrintPreset>& presets = PrintPreset::all();
    const double bleedMM = 2 * PrintPlan::bleedPerSideMM;
    const bool landscape = height < width;
    for (auto it = presets.rbegin(); it != presets.rend(); ++it) {
        const double wMM = (landscape ? it->heightMM : it->widthMM) + bleedMM;
        const double hMM = (landscape ? it->widthMM : it->heightMM) + bleedMM;
        const double tw = pixelsForMM(wMM, it->dpi);
        const double th = pixelsForMM(hMM, it->dpi);
        // Both sides must pass: the larger of the needed-over-available ratios, for example 1.05
        // when a side needs 5% more pixels than the source has, must not exceed stretchTolerance.
        if (std::max(tw / width, th / height) <= PrintPlan::stretchTolerance) return *it;
    }
    return std::nullopt;
}

}  // namespace velmora
