/*
 * Builds the block list caption and the starting state of a line added to a block.
 */
#include "Velmora/TextLayer/TextBlock.h"

#include "Velmora/TextLayer/Texts.h"

namespace velmora {

bool isBlankText(const QString& text) { return text.trimmed().isEmpty(); }

QString TextBlock::summary() const {
    QStringList parts;
    for (const TextItem& item : items) {
        // Blank items leave no empty piece between separators, and line breaks become spaces so
        // the caption stays on one line.
        if (isBlankText(item.text)) continue;
        QString part = item.text;
        part.replace(QLatin1Char('\n'), QLatin1Char(' '));
        parts.append(part);
    }
    if (parts.isEmpty()) return QString::fromUtf8(TextLayerTexts::emptySummary);
    return parts.join(QString::fromUtf8(TextLayerTexts::summarySeparator));
}

TextItem TextBlock::newItem(TextRole role) const {
    TextItem item;
    item.id = QUuid::createUuid();
    item.text = QString::fromUtf8(role == TextRole::price ? TextLayerTexts::newPriceText : TextLayerTexts::newLineText);
    // Fills in the role's size and font; the colour and effect set below come from the first item
    // so a new line matches the block.
    item.setRole(role);
    if (!items.isEmpty()) {
        item.color = items.first().color;
        item.effect = items.first().effect;
    } else {
        item.color = RGBA::white();
        item.effect = TextEffect::shadow;
    }
    return item;
}

}  // namespace velmora
