#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::SymbolIcons {

// The icon drawn for a symbol name of the interface ("checkmark.circle"):
// its file below the bundle's Icons/ folder, without ".svg"
// ("outline/circle-check"), from the Tabler Icons set; nullopt for a name
// the window does not use.
std::optional<QString> iconFile(const QString& symbol);
// Every symbol name the window uses.
QStringList symbols();
// The icon's SVG file in the bundle; nullopt when the symbol is unknown or
// its file is missing.
std::optional<QString> iconPath(const QString& symbol);
// The icon drawn in one colour into a square of `side` points at this
// device pixel ratio; a null image when it cannot be drawn.
QImage render(const QString& symbol, double side, double pixelRatio, const QColor& color);

}  // namespace velmora::SymbolIcons
