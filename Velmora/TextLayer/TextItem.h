#pragma once

#include "Velmora/TextLayer/AppFont.h"
#include "Velmora/TextLayer/RGBA.h"
#include "Velmora/TextLayer/TextEnums.h"

#include <QString>
#include <QUuid>

namespace velmora {

// One line of a text block (a "\n" in `text` starts a further printed line
// of the same item).
struct TextItem {
    QUuid id;
    QString text;
    TextRole role = TextRole::title;
    AppFont font = AppFont::blackHan;
    // Font size as a multiple of the block's title size.
    double relSize = 1.0;
    RGBA color = RGBA::white();
    TextEffect effect = TextEffect::shadow;

    // Gives the line a role together with the role's size and font; the
    // words, colour and effect stay.
    void setRole(TextRole newRole);

    friend bool operator==(const TextItem& x, const TextItem& y) {
        return x.id == y.id && x.text == y.text && x.role == y.role && x.font == y.font && x.relSize == y.relSize &&
               x.color == y.color && x.effect == y.effect;
    }
};

}  // namespace velmora
