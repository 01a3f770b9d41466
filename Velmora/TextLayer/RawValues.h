#pragma once

#include <QString>
#include <optional>

namespace velmora {

// Finds the case of an enumeration wrapper whose raw value is `raw`.
template <typename Enum>
std::optional<Enum> caseWithRawValue(const QString& raw) {
    for (auto value : Enum::allCases) {
        if (Enum(value).rawValue() == raw) return Enum(value);
    }
    return std::nullopt;
}

}  // namespace velmora
