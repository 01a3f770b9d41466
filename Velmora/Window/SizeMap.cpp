/*
 * Chooses which paper presets appear in the size comparison and lays them out as boxes. The boxes
 * share the canvas' bottom-left corner and one scale, so their relative sizes are true. help lists
 * the same presets as text.
 */
#include "Velmora/Window/SizeMap.h"

#include "Velmora/Window/Texts.h"

#include <QStringList>
#include <algorithm>

namespace velmora {

QList<PrintPreset> SizeMap::shown(const PrintPreset& current) {
    const QList<PrintPreset>& all = PrintPreset::all();
    // The last preset in the table gets the short A4 · A1 comparison. The result keeps table order
    // because the loop walks the table, not ids.
    const QStringList ids =
        current == all.last()
            ? QStringList{QStringLiteral("A4"), QStringLiteral("A1"), all.last().id}
            : QStringList{QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("A2"), QStringLiteral("A1")};
    QList<PrintPreset> presets;
    for (const PrintPreset& preset : all)
        if (ids.contains(preset.id)) presets << preset;
    return presets;
}

QList<SizeMap::Box> SizeMap::boxes(const PrintPreset& current, bool landscape, QSizeF canvas) {
    const QList<PrintPreset> presets = shown(current);
    double largestWidth = 0;
    double largestHeight = 0;
    for (const PrintPreset& p : presets) {
        largestWidth = std::max(largestWidth, landscape ? p.heightMM : p.widthMM);
        largestHeight = std::max(largestHeight, landscape ? p.widthMM : p.heightMM);
    }
    if (largestWidth <= 0 || largestHeight <= 0) return {};
    // One scale for every box, fitted to the largest width and height. A single preset of 594×841
    // mm in a 200×200 canvas gives min(200/841, 200/594) ≈ 0.238.
    const double scale = std::min(canvas.height() / largestHeight, canvas.width() / largestWidth);
    QList<Box> result;
    // Walks backwards, so the boxes come out in reverse table order.
    for (auto it = presets.crbegin(); it != presets.crend(); ++it) {
        const double w = (landscape ? it->heightMM : it->widthMM) * scale;
        const double h = (landscape ? it->widthMM : it->heightMM) * scale;
        // Placing the top at canvas height minus h puts every box's bottom edge on the canvas
        // bottom.
        result << Box{it->id, QRectF(0, canvas.height() - h, w, h), *it == current};
    }
    return result;
}

QString SizeMap::help(const PrintPreset& current) {
    QStringList ids;
    for (const PrintPreset& p : shown(current)) ids << p.id;
    return WindowTexts::sizeMapHelpPrefix + ids.join(QStringLiteral(" · ")) + WindowTexts::sizeMapHelpSuffix;
}

}  // namespace velmora
