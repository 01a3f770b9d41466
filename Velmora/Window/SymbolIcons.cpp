/*
 * Maps interface symbol names to SVG files under the bundle's Icons folder through one fixed
 * table, and renders a named icon tinted in a single colour. iconFile and symbols read the table,
 * iconPath adds the bundle lookup, and render builds on iconPath. An unknown name therefore gives
 * nullopt or a null image at each stage.
 */
#include "Velmora/Window/SymbolIcons.h"

#include "Velmora/platform/Bundle.h"

#include <QList>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora::SymbolIcons {

namespace {

// Kept in step with the icons scripts/fetch-icons takes from the package.
const QList<std::pair<QString, QString>>& table() {
    // A function-local static: it is built once on first use, and symbols() returns the names in
    // this order.
    static const QList<std::pair<QString, QString>> icons = {
        {QStringLiteral("arrow.left.and.right"), QStringLiteral("outline/arrows-horizontal")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("outline/circle-check")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("filled/circle-check")},
        {QStringLiteral("chevron.down"), QStringLiteral("outline/chevron-down")},
        {QStringLiteral("chevron.right"), QStringLiteral("outline/chevron-right")},
        {QStringLiteral("exclamationmark.circle"), QStringLiteral("outline/alert-circle")},
        {QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("filled/alert-circle")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("outline/alert-triangle")},
        {QStringLiteral("hand.draw"), QStringLiteral("outline/hand-move")},
        {QStringLiteral("minus.circle"), QStringLiteral("outline/circle-minus")},
        {QStringLiteral("photo.badge.plus"), QStringLiteral("outline/photo-plus")},
        {QStringLiteral("plus"), QStringLiteral("outline/plus")},
        {QStringLiteral("printer"), QStringLiteral("outline/printer")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("outline/stack-3")},
        {QStringLiteral("textformat"), QStringLiteral("outline/typography")},
        {QStringLiteral("trash"), QStringLiteral("outline/trash")},
        {QStringLiteral("xmark"), QStringLiteral("outline/x")},
    };
    return icons;
}

}  // namespace

std::optional<QString> iconFile(const QString& symbol) {
    // This is a linear search in which the first matching name wins, so an unknown name falls
    // through to nullopt.
    for (const auto& [name, file] : table())
        if (name == symbol) return file;
    return std::nullopt;
}

QStringList symbols() {
    QStringList names;
    for (const auto& entry : table()) names << entry.first;
    return names;
}

std::optional<QString> iconPath(const QString& symbol) {
    const auto file = iconFile(symbol);
    if (!file) return std::nullopt;
    // The table holds file names without a suffix, and ".svg" is added only here.
    return Bundle::resourceFile(QStringLiteral("Icons"), *file + QStringLiteral(".svg"));
}

QImage render(const QString& symbol, double side, double pixelRatio, const QColor& color) {
    const auto path = iconPath(symbol);
    // A zero or negative side gives a null image before any file is opened.
    if (!path || side <= 0) return {};
    QSvgRenderer svg(*path);
    if (!svg.isValid()) return {};
    // The icons draw in "currentColor": rendered once, then every drawn
    // pixel takes the colour, keeping its coverage.
    const int pixels = std::max(1, int(std::ceil(side * pixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, pixels, pixels));
    // SourceIn keeps each pixel's alpha from the rendered SVG and replaces only its colour, so
    // antialiased edges stay soft in the new colour.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    p.end();
    // Lets a painter draw the image at side points rather than at its pixel count.
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

}  // namespace velmora::SymbolIcons
