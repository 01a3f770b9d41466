/*
 * Tracks presentation-only motions of text blocks by id: glides toward new positions, fade-ins,
 * and fade-outs of deleted copies. Callers record events with glide, appear and leave, then query
 * offset, appearance and leaving at the same clock time while running() is true. finish() drops
 * everything.
 */
#include "Velmora/Window/BlockMotions.h"

#include "Velmora/Window/Motion.h"

#include <algorithm>

namespace velmora {

void BlockMotions::glide(const QHash<QUuid, QPointF>& before, const QList<TextBlock>& now, qint64 atMs) {
    for (const TextBlock& block : now) {
        const auto was = before.constFind(block.id);
        if (was == before.cend()) continue;
        // The drawn position was old position + current offset, so a new offset of that minus the
        // new position keeps the block where it is drawn at atMs. Example: before (0.2, 0.5), no
        // offset, now (0.5, 0.5) gives from (−0.3, 0), which decays to zero.
        const QPointF from = *was + offset(block.id, atMs) - block.position;
        // No distance to cover: any old glide is dropped. Blocks missing from `before` keep
        // whatever glide they had.
        if (from.isNull())
            m_glides.remove(block.id);
        else
            m_glides.insert(block.id, {from, atMs});
    }
}

void BlockMotions::appear(const QUuid& id, qint64 atMs) { m_appearing.insert(id, atMs); }

void BlockMotions::leave(const TextBlock& drawn, qint64 atMs) {
    // A block deleted again replaces its earlier entry and moves to the end, which keeps the list
    // oldest first.
    m_leaving.removeIf([&](const Gone& gone) { return gone.block.id == drawn.id; });
    m_leaving.append({drawn, atMs});
}

void BlockMotions::keep(const QList<TextBlock>& now) {
    m_leaving.removeIf([&](const Gone& gone) {
        return std::any_of(now.cbegin(), now.cend(), [&](const TextBlock& b) { return b.id == gone.block.id; });
    });
}

void BlockMotions::finish() {
    m_glides.clear();
    m_appearing.clear();
    m_leaving.clear();
}

QList<BlockMotions::Leaving> BlockMotions::leaving(qint64 atMs) const {
    QList<Leaving> fading;
    for (const Gone& gone : m_leaving) {
        const double done = Motion::quick(double(atMs - gone.startMs));
        // Opacity falls 1→0 while scale falls 1→0.9; at done 0.5 the look is (0.5, 0.95). Finished
        // entries stay stored until keep, leave or finish.
        if (done < 1) fading.append({gone.block, {1 - done, 1 - (1 - appearScale) * done}});
    }
    return fading;
}

QPointF BlockMotions::offset(const QUuid& block, qint64 atMs) const {
    const auto glide = m_glides.constFind(block);
    if (glide == m_glides.cend()) return {};
    // The stored offset shrinks by the paper motion's progress, reaching zero when it reports 1.
    return glide->from * (1 - Motion::paper(double(atMs - glide->startMs)));
}

BlockMotions::Appearance BlockMotions::appearance(const QUuid& id, qint64 atMs) const {
    const auto start = m_appearing.constFind(id);
    // Blocks not appearing draw at full opacity and scale.
    if (start == m_appearing.cend()) return {};
    const double done = Motion::quick(double(atMs - *start));
    // At done 0 the block is invisible at 0.9 scale; at done 1 it is opaque at full size.
    return {done, appearScale + (1 - appearScale) * done};
}

bool BlockMotions::running(qint64 atMs) const {
    // Glides use the paper settle time, while appearing and leaving use the quick duration.
    for (const Glide& glide : m_glides)
        if (atMs - glide.startMs < Motion::paperSettleMs()) return true;
    for (qint64 start : m_appearing)
        if (atMs - start < Motion::quickMs) return true;
    for (const Gone& gone : m_leaving)
        if (atMs - gone.startMs < Motion::quickMs) return true;
    return false;
}

}  // namespace velmora
