/*
 * Paints, as a QML item, the rectangles that SizeMap::boxes lays out for the preset named by id
 * and the orientation flag, filling the current one. The help text comes from SizeMap::help for
 * the same preset. Both setters emit the single changed signal and schedule a repaint, so the
 * preset is looked up again on every paint and every read of help.
 */
#include "Velmora/Window/SizeMapItem.h"

#include "Velmora/Window/Palette.h"
#include "Velmora/Window/SizeMap.h"

#include <QPainter>
#include <QPen>
#include <optional>

namespace velmora {

namespace {

// A linear search over PrintPreset::all(). An unknown or empty id gives nullopt, which paint and
// help treat as nothing to show.
std::optional<PrintPreset> presetWithId(const QString& id) {
    for (const PrintPreset& preset : PrintPreset::all())
        if (preset.id == id) return preset;
    return std::nullopt;
}

}  // namespace

SizeMapItem::SizeMapItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void SizeMapItem::setPresetId(const QString& id) {
    m_presetId = id;
    emit changed();
    update();
}

void SizeMapItem::setLandscape(bool on) {
    m_landscape = on;
    emit changed();
    update();
}

QString SizeMapItem::help() const {
    const auto preset = presetWithId(m_presetId);
    return preset ? SizeMap::help(*preset) : QString();
}

void SizeMapItem::paint(QPainter* painter) {
    const auto preset = presetWithId(m_presetId);
    if (!preset) return;
    painter->setRenderHint(QPainter::Antialiasing);
    for (const SizeMap::Box& box : SizeMap::boxes(*preset, m_landscape, size())) {
        if (box.current) {
            painter->fillRect(box.rect, Palette::withAlpha(Palette::primary(), 0.35));
            painter->setPen(QPen(Palette::primary(), 1.5));
        } else {
            painter->setPen(QPen(Palette::withAlpha(Palette::secondary(), 0.6), 0.75));
        }
        // drawRect would fill with any earlier brush, so the brush is cleared for every box. The
        // current box gets its fill from fillRect instead.
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box.rect);
    }
}

}  // namespace velmora
