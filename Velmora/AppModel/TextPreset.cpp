/*
 * Builds the starter text blocks the user can pick from, and maps each preset to a fixed name and
 * back. Every preset gives a centred block with x at 0.5, whose items are white with a shadow and
 * carry new identifiers; presets differ in their lines, fonts, relative sizes, height on the page,
 * scale and gap.
 */
#include "Velmora/AppModel/TextPreset.h"

#include "Velmora/AppModel/Texts.h"

#include <QUuid>

namespace velmora {

namespace {

TextItem presetItem(const QString& text, TextRole role, AppFont font, double relSize) {
    TextItem item;
    // A new random identifier for each item, so two blocks made from one preset never share
    // identifiers.
    item.id = QUuid::createUuid();
    item.text = text;
    item.role = role;
    item.font = font;
    item.relSize = relSize;
    item.color = RGBA::white();
    item.effect = TextEffect::shadow;
    return item;
}

TextBlock presetBlock(QList<TextItem> items, double y, double scale, double gap) {
    TextBlock block;
    block.id = QUuid::createUuid();
    block.items = std::move(items);
    block.alignment = TextAlign::center;
    // x is always 0.5; y comes from the preset, for example 0.93 for the bottom line.
    block.position = QPointF(0.5, y);
    block.scale = scale;
    block.gap = gap;
    return block;
}

}  // namespace

QString rawValue(TextPreset preset) {
    switch (preset) {
        case TextPreset::titlePrice: return QStringLiteral("titlePrice");
        case TextPreset::titleSubPrice: return QStringLiteral("titleSubPrice");
        case TextPreset::title: return QStringLiteral("title");
        case TextPreset::bottom: return QStringLiteral("bottom");
    }
    return {};
}

std::optional<TextPreset> textPresetFromRawValue(const QString& raw) {
    // Linear search over allTextPresets; a name that matches none gives nullopt.
    for (TextPreset preset : allTextPresets)
        if (rawValue(preset) == raw) return preset;
    return std::nullopt;
}

TextBlock makeBlock(TextPreset preset) {
    using namespace ModelTexts;
    switch (preset) {
        case TextPreset::titlePrice:
            // Title at full relative size, price at 0.8, both in the same font.
            return presetBlock({presetItem(presetTitle, TextRole::title, AppFont::blackHan, 1.0),
                                presetItem(presetPrice, TextRole::price, AppFont::blackHan, 0.8)},
                               0.2, 0.11, 0.12);
        case TextPreset::titleSubPrice:
            return presetBlock({presetItem(presetTitle, TextRole::title, AppFont::blackHan, 1.0),
                                presetItem(presetSubtitle, TextRole::subtitle, AppFont::nanumGothic, 0.42),
                                presetItem(presetPrice, TextRole::price, AppFont::blackHan, 0.8)},
                               0.22, 0.11, 0.12);
        case TextPreset::title:
            return presetBlock({presetItem(presetEnterText, TextRole::title, AppFont::blackHan, 1.0)}, 0.5, 0.07, 0.18);
        case TextPreset::bottom:
            return presetBlock({presetItem(presetBottom, TextRole::body, AppFont::nanumGothic, 0.34)}, 0.93, 0.1, 0.18);
    }
    // Reached only for a value outside the enum; gives a default-constructed block.
    return {};
}

}  // namespace velmora
