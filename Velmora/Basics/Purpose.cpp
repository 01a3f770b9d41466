/*
 * Builds purposes from a kind plus either a preset or a factor, and derives their id, button text
 * and tooltip by switching on the kind. printGroup wraps each preset of PrintPreset::all() in a
 * print purpose, and offered appends the fixed enlargements, cutout and vector. Both lists are
 * built once on first use and returned by reference. Fields a kind does not use stay empty or
 * zero, so equal purposes compare and hash alike.
 */
#include "Velmora/Basics/Purpose.h"

#include "Velmora/Basics/Texts.h"

namespace velmora {

Purpose Purpose::print(const PrintPreset& preset) { return {Kind::print, preset, 0}; }
Purpose Purpose::enlarge(int factor) { return {Kind::enlarge, {}, factor}; }
Purpose Purpose::cutout() { return {Kind::cutout, {}, 0}; }
Purpose Purpose::vector() { return {Kind::vector, {}, 0}; }

const QList<Purpose>& Purpose::printGroup() {
    static const QList<Purpose> group = [] {
        QList<Purpose> list;
        for (const PrintPreset& preset : PrintPreset::all()) list.append(print(preset));
        return list;
    }();
    return group;
}

const QList<Purpose>& Purpose::offered() {
    // printGroup's own static is initialised inside this initialiser on first use.
    static const QList<Purpose> list = printGroup() + QList<Purpose>{enlarge(2), enlarge(4), cutout(), vector()};
    return list;
}

QString Purpose::id() const {
    switch (m_kind) {
        // Example: "print-A4" for the A4 preset, "enlarge-2" for a factor of 2.
        case Kind::print: return QStringLiteral("print-") + m_preset.id;
        case Kind::enlarge: return QStringLiteral("enlarge-") + QString::number(m_factor);
        case Kind::cutout: return QStringLiteral("cutout");
        case Kind::vector: return QStringLiteral("vector");
    }
    // Reached only with a value outside the enumerators.
    return {};
}

QString Purpose::actionTitle() const {
    switch (m_kind) {
        case Kind::print: return m_preset.id + BasicsTexts::printActionSuffix;
        case Kind::enlarge: return QString::number(m_factor) + BasicsTexts::enlargeActionSuffix;
        case Kind::cutout: return BasicsTexts::cutoutAction;
        case Kind::vector: return BasicsTexts::vectorAction;
    }
    return {};
}

QString Purpose::help() const {
    switch (m_kind) {
        case Kind::print:
            // The dpi is truncated to an integer, 300 for A4.
            return m_preset.name + BasicsTexts::printHelpMiddle + QString::number(int(m_preset.dpi)) +
                   BasicsTexts::printHelpSuffix;
        case Kind::enlarge:
            return BasicsTexts::enlargeHelpPrefix + QString::number(m_factor) + BasicsTexts::enlargeHelpSuffix;
        case Kind::cutout: return BasicsTexts::cutoutHelp;
        case Kind::vector: return BasicsTexts::vectorHelp;
    }
    return {};
}

size_t qHash(const Purpose& purpose, size_t seed) noexcept {
    // Hashes the same three fields the defaulted operator== compares.
    return qHashMulti(seed, int(purpose.kind()), purpose.preset(), purpose.factor());
}

}  // namespace velmora
