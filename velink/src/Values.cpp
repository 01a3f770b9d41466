/*
 * Parses option values with hand-written grammars, so only whole, exactly formed texts are
 * accepted; each parser returns no value rather than a partial result.
 */
#include "velink/src/Values.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace velink {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only a is lowered, so b must already be lowercase, as every literal passed here is.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != b[i]) return false;
    return true;
}

// digits [. digits] [e [sign] digits], with at least one mantissa digit.
bool is_decimal_number(std::string_view s) {
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    }
    // Rejects texts such as "." or "e5" that have no mantissa digit.
    if (mantissa_digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exponent_digits;
        // An exponent marker must be followed by digits, so "1e" and "1e+" fail.
        if (exponent_digits == 0) return false;
    }
    // Any trailing character, as in "1.5x", fails the whole text.
    return i == s.size();
}

}  // namespace

std::optional<float> parse_float(std::string_view text) {
    bool negative = false;
    std::string_view body = text;
    // The sign is taken off once so inf, nan and numbers share it; "--1" fails because the body
    // then starts with '-'.
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    float value;
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        value = std::numeric_limits<float>::infinity();
    } else if (equals_ignoring_case(body, "nan")) {
        value = std::numeric_limits<float>::quiet_NaN();
    } else if (is_decimal_number(body)) {
        // The grammar is checked above, so strtod (C locale: the program never
        // sets one) only converts; overflow gives HUGE_VAL, underflow 0.
        const std::string owned(body);
        const double d = std::strtod(owned.c_str(), nullptr);
        // A double above float range, such as 1e39 or strtod's HUGE_VAL, becomes float infinity
        // explicitly instead of by narrowing.
        if (d > std::numeric_limits<float>::max())
            value = std::numeric_limits<float>::infinity();
        else
            value = static_cast<float>(d);
    } else {
        return std::nullopt;
    }
    // Negating NaN only flips its sign bit, so "-nan" is still NaN.
    return negative ? -value : value;
}

std::optional<std::uint8_t> parse_quality(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit, so a long run of digits cannot overflow; "256" fails here
        // while "0" passes.
        if (value > 255) return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

std::optional<cms::RenderingIntent> parse_intent(std::string_view text) {
    std::string name;
    for (char c : text) {
        const char lower = ascii_lower(c);
        // Dropping separators lets "Relative-Colorimetric" match "relativecolorimetric"; digits
        // are kept so "1" selects relative.
        if (is_digit(lower) || (lower >= 'a' && lower <= 'z')) name.push_back(lower);
    }
    using cms::RenderingIntent;
    if (name == "0" || name == "perceptual") return RenderingIntent::Perceptual;
    if (name == "1" || name == "relative" || name == "relativecolorimetric" || name == "colorimetric")
        return RenderingIntent::RelativeColorimetric;
    if (name == "2" || name == "saturation") return RenderingIntent::Saturation;
    if (name == "3" || name == "absolute" || name == "absolutecolorimetric")
        return RenderingIntent::AbsoluteColorimetric;
    return std::nullopt;
}

}  // namespace velink
