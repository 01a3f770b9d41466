#pragma once

#include "Velmora/Basics/Options.h"
#include "Velmora/Basics/PrintPreset.h"

#include <QString>

namespace velmora {

// The pixel plan of a print: the finished canvas (bleed included), whether
// the AI upscaler must enlarge the source first, and the resolution the
// source really gets on paper.
struct PrintPlan {
    int targetWidth = 0;
    int targetHeight = 0;
    double paperWidthMM = 0;  // oriented trim width, plus 3 with bleed
    double paperHeightMM = 0;
    bool bleed = false;
    bool needsUpscale = false;
    double effectiveDPI = 0;
    PrintPreset preset;  // the chosen row, unrotated

    static constexpr double bleedPerSideMM = 1.5;
    // Up to this much stretching is tolerated without the upscaler.
    static constexpr double stretchTolerance = 1.02;
    // The AI upscaler enlarges this many times.
    static constexpr double upscalerFactor = 4;

    static PrintPlan make(const PrintPreset& preset, int sourceWidth, int sourceHeight, bool bleed, FitMode fit,
                          bool landscape);

    // "2516 × 3543px · 300dpi · 업스케일 필요 없음"
    QString status() const;
    // The warning that the source comes out at a low resolution.
    QString shortWarning() const;
    // True when the source falls noticeably short of the preset's resolution:
    // shortWarning is shown instead of status.
    bool isShort() const;

    friend bool operator==(const PrintPlan&, const PrintPlan&) = default;
};

// millimetres at a resolution → whole pixels, halves away from zero
int pixelsForMM(double mm, double dpi);

}  // namespace velmora
