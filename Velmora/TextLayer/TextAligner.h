#pragma once

#include "Velmora/TextLayer/TextBlock.h"
#include "Velmora/TextLayer/TextEnums.h"

#include <QList>
#include <QSet>
#include <QSizeF>
#include <QUuid>

namespace velmora {

// The align bar's operations on the selected blocks, judged by the boxes of
// their laid-out text so that what lines up is the visible text.
namespace TextAligner {

// Changes the selected blocks of `blocks` in place. Ids of no block are
// ignored; without a selected block nothing changes. `distributeV` needs at
// least three selected blocks.
void apply(AlignAction action, QList<TextBlock>& blocks, const QSet<QUuid>& ids, const QSizeF& canvas,
           double trimHeightUnits);

}  // namespace TextAligner

}  // namespace velmora
