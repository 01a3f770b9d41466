#pragma once

#include <QString>
#include <optional>

namespace velmora {

// Texts and figures of the window that depend on the model's values.
namespace ViewTexts {

// "menu.png · 1024 × 1536px"; empty without a source.
QString subtitle(const QString& path, int width, int height);
// The window title the Linux way: "subtitle — Velmora", or "Velmora".
QString windowTitle(const QString& subtitle);

// The progress card's line: "message… 42%" with a value, "message…" without;
// the time left after the value when there is an estimate ("message… 42% ·
// 약 1분 남음").
QString progressText(const QString& message, std::optional<double> value, const QString& timeLeft = QString());
// Width of the filled part of the 220-point track; never below 6.
double progressBarWidth(double value);

// The proof bar after the profile name, for a finished proof.
struct ProofLine {
    QString text;
    bool allPrintable = false;
    bool orange = false;
};
ProofLine proofLine(double percent);

// A number written with a C format ("%.0f", "%.1f"): halves round to even
// as printf does.
QString formatted(const char* format, double value);

// A chip's help: the purpose's help and its shortcut.
QString chipHelp(const QString& help, int number);

}  // namespace ViewTexts

}  // namespace velmora
