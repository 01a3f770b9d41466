/*
 * Parses a whole QString as a double by handing its UTF-8 bytes to std::from_chars, which reads
 * the same way whatever the locale.
 */
#include "Velmora/BundledTools/DecimalText.h"

#include <charconv>

namespace velmora {

std::optional<double> parseDecimal(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // from_chars takes a minus sign but not a plus sign.
    if (first != last && *first == '+') {
        ++first;
        // A plus followed by a minus ("+-5") would otherwise parse as a negative number, so it is
        // refused.
        if (first != last && *first == '-') return std::nullopt;
    }
    if (first == last) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace velmora
