/*
 * Keeps the fixed list of paper presets, built once on first use, and hashes a preset over every
 * one of its fields.
 */
#include "Velmora/AppModel/PrintPreset.h"

#include "Velmora/AppModel/Texts.h"

const QList<PrintPreset>& PrintPreset::all()
{
    static const QList<PrintPreset> presets{
        {QStringLiteral("A4"), Texts::presetA4Name, 210, 297, 300},
        {QStringLiteral("A3"), Texts::presetA3Name, 297, 420, 300},
        {QStringLiteral("A2"), Texts::presetA2Name, 420, 594, 300},
        {QStringLiteral("A1"), Texts::presetA1Name, 594, 841, 150},
        {Texts::presetBannerID, Texts::presetBannerName, 600, 1800, 120},
    };
    return presets;
}

size_t qHash(const PrintPreset& preset, size_t seed) noexcept
{
    // Seeds with `seed` and mixes in all five fields in order, so presets differing in any field
    // usually hash apart.
    return qHashMulti(seed, preset.id, preset.name, preset.widthMM, preset.heightMM, preset.dpi);
}
