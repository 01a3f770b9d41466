#pragma once

#include "Velmora/Basics/PrintPreset.h"

#include <QList>
#include <QString>

namespace velmora {

// What the user wants made of the source: a print of a preset, an AI
// enlargement by a factor, a cutout or a vector drawing.
class Purpose {
public:
    enum class Kind { print, enlarge, cutout, vector };

    static Purpose print(const PrintPreset& preset);
    static Purpose enlarge(int factor);
    static Purpose cutout();
    static Purpose vector();

    // PrintPreset::all() as print purposes, in table order.
    static const QList<Purpose>& printGroup();
    // The purposes offered to the user: printGroup, enlarge 2 and 4, cutout,
    // vector.
    static const QList<Purpose>& offered();

    Kind kind() const { return m_kind; }
    // The preset of a print purpose; an empty preset otherwise.
    const PrintPreset& preset() const { return m_preset; }
    // The factor of an enlargement; 0 otherwise.
    int factor() const { return m_factor; }

    QString id() const;
    QString actionTitle() const;  // button text
    QString help() const;         // tooltip

    friend bool operator==(const Purpose&, const Purpose&) = default;

private:
    Purpose(Kind kind, const PrintPreset& preset, int factor) : m_kind(kind), m_preset(preset), m_factor(factor) {}

    Kind m_kind;
    PrintPreset m_preset;
    int m_factor;
};

size_t qHash(const Purpose& purpose, size_t seed = 0) noexcept;

}  // namespace velmora
