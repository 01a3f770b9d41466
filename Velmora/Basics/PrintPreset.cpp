/*
 * Holds the fixed catalogue of paper presets, built once on the first call to all(), and hashes a
 * preset over every field that operator== compares.
 */
#include "Velmora/Basics/PrintPreset.h"

#include "Velmora/Basics/Texts.h"

namespace velmora {

const QList<PrintPreset>& PrintPreset::all() {
    // Sizes are portrait millimetres; the last value is the dpi.
    static const QList<PrintPreset> presets{
        {QStringLiteral("A4"), BasicsTexts::presetA4Name, 210, 297, 300},
        {QStringLiteral("A3"), BasicsTexts::presetA3Name, 297, 420, 300},
        {QStringLiteral("A2"), BasicsTexts::presetA2Name, 420, 594, 300},
        {QStringLiteral("A1"), BasicsTexts::presetA1Name, 594, 841, 150},
        {BasicsTexts::presetBannerID, BasicsTexts::presetBannerName, 600, 1800, 120},
    };
    return presets;
}

size_t qHash(const PrintPreset& preset, size_t seed) noexcept {
    return qHashMulti(seed, preset.id, preset.name, preset.widthMM, preset.heightMM, preset.dpi);
}

}  // namespace velmora
