/*
 * A text-model colour whose components default to opaque white, convertible to QColor and hashable
 * for both Qt and standard containers.
 */
#pragma once

#include <QColor>
#include <QHashFunctions>
#include <cstddef>
#include <functional>

namespace velmora {

// A colour of the text model: sRGB components and opacity, each 0…1.
struct RGBA {
    double r = 1;
    double g = 1;
    double b = 1;
    double a = 1;

    static constexpr RGBA white() { return {1, 1, 1, 1}; }

    QColor toQColor() const { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }

    friend bool operator==(const RGBA&, const RGBA&) = default;
};

// Hashes all four components, consistent with the defaulted ==.
inline size_t qHash(const RGBA& c, size_t seed = 0) noexcept { return qHashMulti(seed, c.r, c.g, c.b, c.a); }

}  // namespace velmora

template <>
struct std::hash<velmora::RGBA> {
    size_t operator()(const velmora::RGBA& c) const noexcept { return qHash(c); }
};
