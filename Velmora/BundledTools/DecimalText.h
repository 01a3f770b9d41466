#pragma once

#include <QString>

#include <optional>

namespace velmora {

// Reads a whole text as a decimal floating-point number: optional sign,
// digits, optional fraction and exponent, or inf/infinity/nan in any case.
// Anything else - including surrounding spaces - is not a number.
std::optional<double> parseDecimal(const QString& text);

}  // namespace velmora
