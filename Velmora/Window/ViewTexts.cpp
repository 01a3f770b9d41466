/*
 * Builds short texts and widths for the views: a subtitle from a file name and pixel size, the
 * window title, a progress line and bar width, the colour-proof line with its two flags, and a
 * chip's help with its shortcut.
 */
#include "Velmora/Window/ViewTexts.h"

#include "Velmora/Window/Texts.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace velmora::ViewTexts {

namespace {

// Bar width is value × trackWidth, but never under minimumBar: 0.5 gives 110, and 0 still gives 6.
constexpr double trackWidth = 220;
constexpr double minimumBar = 6;
// Percent thresholds: under 0.5 the all-printable text is shown; from 10 up the third ProofLine
// field is set.
constexpr double allPrintableBelow = 0.5;
constexpr double orangeFrom = 10;

}  // namespace

// An empty path gives an empty subtitle, which windowTitle turns into the bare app name.
QString subtitle(const QString& path, int width, int height) {
    if (path.isEmpty()) return {};
    return QFileInfo(path).fileName() + QStringLiteral(" · ") + QString::number(width) + QStringLiteral(" × ") +
           QString::number(height) + QStringLiteral("px");
}

QString windowTitle(const QString& subtitle) {
    if (subtitle.isEmpty()) return WindowTexts::appName;
    return subtitle + QStringLiteral(" — ") + WindowTexts::appName;
}

QString progressText(const QString& message, std::optional<double> value, const QString& timeLeft) {
    // The percentage is truncated, not rounded: 0.456 shows as 45%.
    if (!value) return message + QStringLiteral("…");
    const QString line =
        message + QStringLiteral("… ") + QString::number(static_cast<long long>(*value * 100)) + QStringLiteral("%");
    return timeLeft.isEmpty() ? line : line + QStringLiteral(" · ") + timeLeft;
}

double progressBarWidth(double value) { return std::max(value * trackWidth, minimumBar); }

ProofLine proofLine(double percent) {
    if (percent < allPrintableBelow) return {WindowTexts::proofAllPrintable, true, false};
    // %.0f rounds to a whole number, so 12.6 shows as 13 and sets the third field.
    return {WindowTexts::proofShare.arg(formatted("%.0f", percent)), false, percent >= orangeFrom};
}

// snprintf truncates output longer than the 64-byte buffer and always ends it with a zero byte.
QString formatted(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer);
}

QString chipHelp(const QString& help, int number) {
    return help + QStringLiteral("  (Ctrl+") + QString::number(number) + QStringLiteral(")");
}

}  // namespace velmora::ViewTexts
