#pragma once

#include <QString>
#include <array>
#include <optional>

namespace velmora {

// The option enumerations. Each case's raw value is its name; the title is
// the text shown wherever the option is chosen.

enum class FitMode { fill, fit };
enum class PrintFormat { png, cmykTiff, cmykJpeg };
enum class VectorColor { color, bw };
enum class VectorDetail { simple, normal, fine };

// All cases of an option, in declaration order.
template <class Option>
struct OptionCases;
template <>
struct OptionCases<FitMode> {
    static constexpr std::array all{FitMode::fill, FitMode::fit};
};
template <>
struct OptionCases<PrintFormat> {
    static constexpr std::array all{PrintFormat::png, PrintFormat::cmykTiff, PrintFormat::cmykJpeg};
};
template <>
struct OptionCases<VectorColor> {
    static constexpr std::array all{VectorColor::color, VectorColor::bw};
};
template <>
struct OptionCases<VectorDetail> {
    static constexpr std::array all{VectorDetail::simple, VectorDetail::normal, VectorDetail::fine};
};

QString rawValue(FitMode mode);
QString rawValue(PrintFormat format);
QString rawValue(VectorColor color);
QString rawValue(VectorDetail detail);

QString title(FitMode mode);
QString title(PrintFormat format);  // the menu text
QString title(VectorColor color);
QString title(VectorDetail detail);

QString shortLabel(PrintFormat format);

// The case whose raw value is `raw`; nullopt for an unknown value.
template <class Option>
std::optional<Option> optionFromRawValue(const QString& raw) {
    for (Option option : OptionCases<Option>::all)
        if (rawValue(option) == raw) return option;
    return std::nullopt;
}

}  // namespace velmora
