/*
 * Maps each case of the text enumerations to its stored raw value, its user-facing title from
 * TextLayerTexts and its symbol name, and gives each role the size and font a line takes on. Raw
 * values are what TextCoding writes and matches when reading, so renaming one makes saved blocks
 * holding the old string fail to decode. The reverse lookup is handed to caseWithRawValue.
 */
#include "Velmora/TextLayer/TextEnums.h"

#include "Velmora/TextLayer/RawValues.h"
#include "Velmora/TextLayer/Texts.h"

namespace velmora {

using namespace TextLayerTexts;

QString TextAlign::rawValue() const {
    switch (m_value) {
        case leading: return QStringLiteral("leading");
        case center: return QStringLiteral("center");
        case trailing: return QStringLiteral("trailing");
    }
    // Reached only when the stored value lies outside the enum, as the switch covers every case.
    return {};
}

std::optional<TextAlign> TextAlign::fromRawValue(const QString& raw) { return caseWithRawValue<TextAlign>(raw); }

QString TextAlign::displayTitle() const {
    switch (m_value) {
        case leading: return QString::fromUtf8(alignLeading);
        case center: return QString::fromUtf8(alignCenter);
        case trailing: return QString::fromUtf8(alignTrailing);
    }
    return {};
}

// The symbol names the visual side: trailing is shown as right-aligned text.
QString TextAlign::symbol() const {
    switch (m_value) {
        case leading: return QStringLiteral("text.alignleft");
        case center: return QStringLiteral("text.aligncenter");
        case trailing: return QStringLiteral("text.alignright");
    }
    return {};
}

QString TextRole::rawValue() const {
    switch (m_value) {
        case title: return QStringLiteral("title");
        case subtitle: return QStringLiteral("subtitle");
        case price: return QStringLiteral("price");
        case body: return QStringLiteral("body");
    }
    return {};
}

std::optional<TextRole> TextRole::fromRawValue(const QString& raw) { return caseWithRawValue<TextRole>(raw); }

QString TextRole::displayTitle() const {
    switch (m_value) {
        case title: return QString::fromUtf8(roleTitle);
        case subtitle: return QString::fromUtf8(roleSubtitle);
        case price: return QString::fromUtf8(rolePrice);
        case body: return QString::fromUtf8(roleBody);
    }
    return {};
}

// Multiples of the block's title size: with a trim height of 1000 and a block scale of 0.1 the
// title is 100 units, a subtitle 42, a price 80 and body text 34.
double TextRole::defaultRelSize() const {
    switch (m_value) {
        case title: return 1.0;
        case subtitle: return 0.42;
        case price: return 0.8;
        case body: return 0.34;
    }
    // A value outside the enum falls back to the title's size.
    return 1.0;
}

// Title and price share one font, subtitle and body another.
AppFont TextRole::defaultFont() const {
    switch (m_value) {
        case title:
        case price: return AppFont::blackHan;
        case subtitle:
        case body: return AppFont::nanumGothic;
    }
    // A value outside the enum falls back to the title's font.
    return AppFont::blackHan;
}

QString TextEffect::rawValue() const {
    switch (m_value) {
        case shadow: return QStringLiteral("shadow");
        case outline: return QStringLiteral("outline");
        case plain: return QStringLiteral("plain");
    }
    return {};
}

std::optional<TextEffect> TextEffect::fromRawValue(const QString& raw) { return caseWithRawValue<TextEffect>(raw); }

QString TextEffect::displayTitle() const {
    switch (m_value) {
        case shadow: return QString::fromUtf8(effectShadow);
        case outline: return QString::fromUtf8(effectOutline);
        case plain: return QString::fromUtf8(effectPlain);
    }
    return {};
}

QString AlignAction::shortLabel() const {
    switch (m_value) {
        case left: return QString::fromUtf8(actionLeftLabel);
        case centerX: return QString::fromUtf8(actionCenterXLabel);
        case right: return QString::fromUtf8(actionRightLabel);
        case distributeV: return QString::fromUtf8(actionDistributeVLabel);
        case paperCenter: return QString::fromUtf8(actionPaperCenterLabel);
    }
    return {};
}

QString AlignAction::helpText() const {
    switch (m_value) {
        case left: return QString::fromUtf8(actionLeftHelp);
        case centerX: return QString::fromUtf8(actionCenterXHelp);
        case right: return QString::fromUtf8(actionRightHelp);
        case distributeV: return QString::fromUtf8(actionDistributeVHelp);
        case paperCenter: return QString::fromUtf8(actionPaperCenterHelp);
    }
    return {};
}

QString AlignAction::symbol() const {
    switch (m_value) {
        case left: return QStringLiteral("align.horizontal.left");
        case centerX: return QStringLiteral("align.horizontal.center");
        case right: return QStringLiteral("align.horizontal.right");
        case distributeV: return QStringLiteral("distribute.vertical.center");
        case paperCenter: return QStringLiteral("rectangle.center.inset.filled");
    }
    return {};
}

}  // namespace velmora
