#pragma once

#include "Velmora/TextLayer/TextBlock.h"

#include <array>

namespace velmora {

// The four ready-made text blocks, in menu order.
enum class TextPreset { titlePrice, titleSubPrice, title, bottom };

inline constexpr std::array allTextPresets{TextPreset::titlePrice, TextPreset::titleSubPrice, TextPreset::title,
                                           TextPreset::bottom};

// The raw value of a preset ("titlePrice") and the preset of a raw value.
QString rawValue(TextPreset preset);
std::optional<TextPreset> textPresetFromRawValue(const QString& raw);

// The preset's block with fresh ids for the block and its items.
TextBlock makeBlock(TextPreset preset);

}  // namespace velmora
