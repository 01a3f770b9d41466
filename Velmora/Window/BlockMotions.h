#pragma once

#include "Velmora/TextLayer/TextBlock.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QUuid>

namespace velmora {

// How the text overlay shows blocks in motion; the model always holds the
// final values at once, so this is presentation only. An aligned block
// glides from where it was drawn to its new position on the paper's spring;
// a new block or line fades and grows in with the quick motion, and a
// deleted block fades and shrinks out with it, drawn from a copy since the
// model no longer has it. Times are milliseconds of one clock chosen by the
// caller.
class BlockMotions {
public:
    struct Appearance {
        double opacity = 1;
        double scale = 1;
    };
    // New things start this much smaller, about their centre.
    static constexpr double appearScale = 0.9;

    // The blocks of `now` that stood elsewhere in `before` (fractions of the
    // sheet) glide from there; a block already gliding starts from where it
    // is drawn, so a second press never jumps.
    void glide(const QHash<QUuid, QPointF>& before, const QList<TextBlock>& now, qint64 atMs);
    // A block, or a line of one, that has just been added.
    void appear(const QUuid& id, qint64 atMs);
    // A block the model has just dropped, as it was drawn then.
    void leave(const TextBlock& drawn, qint64 atMs);
    // Blocks in the model again (an undo) stop leaving: the model draws them.
    void keep(const QList<TextBlock>& now);
    // Ends every motion: everything is drawn where the model has it.
    void finish();

    struct Leaving {
        TextBlock block;
        Appearance look;
    };
    // The blocks still fading out, oldest deletion first.
    QList<Leaving> leaving(qint64 atMs) const;

    // What to add to the model's position of the block to draw it.
    QPointF offset(const QUuid& block, qint64 atMs) const;
    Appearance appearance(const QUuid& id, qint64 atMs) const;
    bool running(qint64 atMs) const;

private:
    struct Glide {
        QPointF from;  // offset at the start
        qint64 startMs = 0;
    };
    QHash<QUuid, Glide> m_glides;
    QHash<QUuid, qint64> m_appearing;  // start times
    struct Gone {
        TextBlock block;
        qint64 startMs = 0;
    };
    QList<Gone> m_leaving;
};

}  // namespace velmora
