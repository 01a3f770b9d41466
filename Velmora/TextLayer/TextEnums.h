#pragma once

#include "Velmora/TextLayer/AppFont.h"

#include <QHashFunctions>
#include <QString>
#include <array>
#include <optional>

namespace velmora {

// The enumerations of the text model. Each wraps a plain enum so that its
// cases read as TextRole::price and it carries its own titles and data; the
// raw value of a case is its name, and allCases keeps the order of every menu.

class TextAlign {
public:
    enum Value : unsigned char { leading, center, trailing };
    static constexpr std::array<Value, 3> allCases{leading, center, trailing};

    constexpr TextAlign(Value v = leading) : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    QString rawValue() const;
    static std::optional<TextAlign> fromRawValue(const QString& raw);
    QString displayTitle() const;
    QString symbol() const;

private:
    Value m_value;
};

class TextRole {
public:
    enum Value : unsigned char { title, subtitle, price, body };
    static constexpr std::array<Value, 4> allCases{title, subtitle, price, body};

    constexpr TextRole(Value v = title) : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    QString rawValue() const;
    static std::optional<TextRole> fromRawValue(const QString& raw);
    QString displayTitle() const;
    // What a line takes over when it gets this role.
    double defaultRelSize() const;
    AppFont defaultFont() const;

private:
    Value m_value;
};

class TextEffect {
public:
    enum Value : unsigned char { shadow, outline, plain };
    static constexpr std::array<Value, 3> allCases{shadow, outline, plain};

    constexpr TextEffect(Value v = shadow) : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    QString rawValue() const;
    static std::optional<TextEffect> fromRawValue(const QString& raw);
    QString displayTitle() const;

private:
    Value m_value;
};

// The operations of the align bar; they are never stored, so no raw value.
class AlignAction {
public:
    enum Value : unsigned char { left, centerX, right, distributeV, paperCenter };
    static constexpr std::array<Value, 5> allCases{left, centerX, right, distributeV, paperCenter};

    constexpr AlignAction(Value v = left) : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    QString shortLabel() const;
    QString helpText() const;
    QString symbol() const;

private:
    Value m_value;
};

// Hashable like their plain cases, for QSet/QHash keys.
inline size_t qHash(TextAlign v, size_t seed = 0) noexcept { return ::qHash(int(TextAlign::Value(v)), seed); }
inline size_t qHash(TextRole v, size_t seed = 0) noexcept { return ::qHash(int(TextRole::Value(v)), seed); }
inline size_t qHash(TextEffect v, size_t seed = 0) noexcept { return ::qHash(int(TextEffect::Value(v)), seed); }
inline size_t qHash(AlignAction v, size_t seed = 0) noexcept { return ::qHash(int(AlignAction::Value(v)), seed); }

}  // namespace velmora
