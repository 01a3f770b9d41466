/*
 * Turns a paper preset and a source size into the pixel canvas of a print and the resolution the
 * source really reaches. make orients the preset, adds bleed, converts millimetres to pixels, and
 * compares the needed scale with stretchTolerance to decide on the upscaler. status, shortWarning
 * and isShort only format or test the stored fields.
 */
#include "Velmora/Basics/PrintPlan.h"

#include "Velmora/Basics/Texts.h"

#include <algorithm>
#include <cmath>

namespace velmora {

// Example: 210 mm at 300 dpi is 210 / 25.4 × 300 ≈ 2480.3, so 2480 pixels.
int pixelsForMM(double mm, double dpi) { return int(std::round(mm / 25.4 * dpi)); }

PrintPlan PrintPlan::make(const PrintPreset& preset, int sourceWidth, int sourceHeight, bool bleed, FitMode fit,
                          bool landscape) {
    PrintPlan plan;
    const double extra = bleed ? 2 * bleedPerSideMM : 0;
    // Landscape swaps the preset's sides first; bleed then adds 2 × 1.5 = 3 mm to each.
    plan.paperWidthMM = (landscape ? preset.heightMM : preset.widthMM) + extra;
    plan.paperHeightMM = (landscape ? preset.widthMM : preset.heightMM) + extra;
    plan.targetWidth = pixelsForMM(plan.paperWidthMM, preset.dpi);
    plan.targetHeight = pixelsForMM(plan.paperHeightMM, preset.dpi);

    // A source without pixels scales infinitely: it needs the upscaler and
    // reaches no resolution at all.
    const double rx = double(plan.targetWidth) / std::max(sourceWidth, 0);
    const double ry = double(plan.targetHeight) / std::max(sourceHeight, 0);
    // Fill takes the larger ratio so the canvas is covered, fit the smaller so all of the source
    // shows. Example: target 2480 × 3508 and source 1000 × 2000 give rx 2.48 and ry 1.754.
    const double scale = fit == FitMode::fill ? std::max(rx, ry) : std::min(rx, ry);
    plan.needsUpscale = scale > stretchTolerance;
    const double k = plan.needsUpscale ? upscalerFactor : 1;
    // With scale 2.48 the upscaler is needed: min(300, 4 × 300 / 2.48 ≈ 483.9) = 300. An infinite
    // scale gives 0.
    plan.effectiveDPI = std::min(preset.dpi, k * preset.dpi / scale);
    plan.bleed = bleed;
    plan.preset = preset;
    return plan;
}

QString PrintPlan::status() const {
    return QString::number(targetWidth) + QStringLiteral(" × ") + QString::number(targetHeight) +
           QStringLiteral("px · ") + QString::number(int(preset.dpi)) + QStringLiteral("dpi") +
           (needsUpscale ? BasicsTexts::planUpscaleIncluded : BasicsTexts::planNoUpscale);
}

QString PrintPlan::shortWarning() const {
    return BasicsTexts::planShortPrefix + QString::number(int(effectiveDPI)) + BasicsTexts::planShortSuffix;
}

// At 300 dpi, anything under 285 counts as short.
bool PrintPlan::isShort() const { return effectiveDPI < 0.95 * preset.dpi; }

}  // namespace velmora
