// Text blocks: presets, selection, items, alignment, deletion with undo and
// the delete keys.
#include "Velmora/AppModel/AppModel.h"

#include "Velmora/AppModel/Texts.h"
#include "Velmora/TextLayer/TextAligner.h"
#include "Velmora/platform/UndoManager.h"

#include <QPointer>
#include <algorithm>

namespace velmora {

namespace {

QList<TextBlock>::iterator findBlock(QList<TextBlock>& blocks, const QUuid& id) {
    return std::find_if(blocks.begin(), blocks.end(), [&](const TextBlock& b) { return b.id == id; });
}

}  // namespace

// Both fields are assigned through assign with their change signals, then the item selection is
// reset on every call to the first item of the primary block. No primary, a primary no longer in
// m_blocks, or a block without items clears the selected item.
void AppModel::setSelection(const QSet<QUuid>& ids, const std::optional<QUuid>& primary) {
    assign(m_selectedBlockIDs, ids, &AppModel::selectedBlockIDsChanged);
    assign(m_primaryBlockID, primary, &AppModel::primaryBlockIDChanged);
    std::optional<QUuid> item;
    if (primary) {
        const auto it =
            std::find_if(m_blocks.cbegin(), m_blocks.cend(), [&](const TextBlock& b) { return b.id == *primary; });
        if (it != m_blocks.cend() && !it->items.isEmpty()) item = it->items.first().id;
    }
    setSelectedItemID(item);
}

// The new block is appended to a copy and published through setBlocks before it is selected, so
// that setSelection can find it and pick its first item.
void AppModel::addText(TextPreset preset) {
    const TextBlock block = makeBlock(preset);
    QList<TextBlock> blocks = m_blocks;
    blocks.append(block);
    setBlocks(blocks);
    select(block.id, false);
    setShowTextPanel(true);
}

// Without extend the id becomes the only selection. With extend, an id not yet selected is added
// and becomes primary, a lone selected id stays, and any other selected id is removed. Example:
// {A,B} with primary B, extend-selecting B, gives {A} with primary A. No id clears everything.
void AppModel::select(const std::optional<QUuid>& id, bool extend) {
    if (!id) {
        setSelection({}, std::nullopt);
        return;
    }
    QSet<QUuid> ids = m_selectedBlockIDs;
    std::optional<QUuid> primary = m_primaryBlockID;
    if (!extend) {
        ids = {*id};
        primary = *id;
    } else if (!ids.contains(*id)) {
        ids.insert(*id);
        primary = *id;
    } else if (ids.size() == 1) {
        primary = *id;  // a lone selection cannot be toggled off
    } else {
        ids.remove(*id);
        // QSet order is unspecified, so the new primary is whichever remaining id comes first; the
        // set holds at least one id here, since it had more than one.
        if (!primary || *primary == *id) primary = *ids.begin();
    }
    setSelection(ids, primary);
}

// Ignored unless the id is selected and not already primary; the selected item still resets to the
// new primary's first item.
void AppModel::setPrimaryBlockID(const QUuid& id) {
    if (!m_selectedBlockIDs.contains(id) || m_primaryBlockID == id) return;
    setSelection(m_selectedBlockIDs, id);
}

// Returns a copy, or nothing when there is no primary or it has left m_blocks; callers edit the
// copy and write it back with setBlock.
std::optional<TextBlock> AppModel::primaryBlock() const {
    if (!m_primaryBlockID) return std::nullopt;
    const auto it =
        std::find_if(m_blocks.cbegin(), m_blocks.cend(), [&](const TextBlock& b) { return b.id == *m_primaryBlockID; });
    return it != m_blocks.cend() ? std::optional(*it) : std::nullopt;
}

// The new item goes last and becomes the selected item; without a primary block nothing changes.
void AppModel::addItem(TextRole role) {
    std::optional<TextBlock> block = primaryBlock();
    if (!block) return;
    const TextItem item = block->newItem(role);
    block->items.append(item);
    setBlock(block->id, *block);
    setSelectedItemID(item.id);
}

void AppModel::deleteItem(const QUuid& id) {
    std::optional<TextBlock> block = primaryBlock();
    if (!block) return;
    // A block's last item is never removed alone: the selection is narrowed to the block and the
    // whole block is deleted, so it can be undone like any block deletion.
    if (block->items.size() == 1) {
        setSelection({block->id}, block->id);
        deleteSelectedBlocks();
        return;
    }
    // Every item with this id is removed, and the block is written back even when none matched.
    block->items.removeIf([&](const TextItem& item) { return item.id == id; });
    setBlock(block->id, *block);
    // The selection moves to the first remaining item only when the deleted item was the selected
    // one.
    if (m_selectedItemID == id)
        setSelectedItemID(block->items.isEmpty() ? std::nullopt : std::optional(block->items.first().id));
}

// Copies the selected item's colour and effect onto every item of the primary block; nothing
// changes without a primary, without a selected item, or when that item is not in the primary
// block.
void AppModel::applyStyleToAllItems() {
    std::optional<TextBlock> block = primaryBlock();
    if (!block || !m_selectedItemID) return;
    const auto selected = std::find_if(block->items.cbegin(), block->items.cend(),
                                       [&](const TextItem& item) { return item.id == *m_selectedItemID; });
    if (selected == block->items.cend()) return;
    const RGBA color = selected->color;
    const TextEffect effect = selected->effect;
    for (TextItem& item : block->items) {
        item.color = color;
        item.effect = effect;
    }
    setBlock(block->id, *block);
}

void AppModel::align(AlignAction action) {
    const std::optional<PrintPlan> plan = printPlan();
    if (!plan) return;
    QList<TextBlock> blocks = m_blocks;
    // With bleed, the height handed to the aligner is the paper height less 2 × bleedPerSideMM;
    // the width passed is the full paper width either way.
    const double bleed = plan->bleed ? 2 * PrintPlan::bleedPerSideMM : 0;
    TextAligner::apply(action, blocks, m_selectedBlockIDs, QSizeF(plan->paperWidthMM, plan->paperHeightMM),
                       plan->paperHeightMM - bleed);
    setBlocks(blocks);
}

// Deletion needs a selection, a print plan, and a ready or failed phase; while a job runs, and in
// the done and empty phases, it is refused.
bool AppModel::canDeleteSelectedBlocks() const {
    return !m_selectedBlockIDs.isEmpty() && printPlan() &&
           (m_phase.is(Phase::Kind::ready) || m_phase.is(Phase::Kind::failed));
}

// Blocks are split in list order into kept ones and removed (index, block) pairs, e.g. [A,B,C]
// with {A,C} selected gives [(0,A),(2,C)] and keeps [B]. Without a matching block nothing changes
// and no undo is registered. The undo closure holds QPointers, so it does nothing once the model
// is gone and passes a null manager once that is gone.
void AppModel::deleteSelectedBlocks(UndoManager* undo) {
    RemovedBlocks removed;
    QList<TextBlock> kept;
    for (int i = 0; i < m_blocks.size(); ++i) {
        if (m_selectedBlockIDs.contains(m_blocks[i].id))
            removed.append({i, m_blocks[i]});
        else
            kept.append(m_blocks[i]);
    }
    if (removed.isEmpty()) return;
    setBlocks(kept);
    select(std::nullopt, false);

    // With no manager given, the one from the services is used, if the services provide one.
    if (!undo && m_services.activeUndoManager) undo = m_services.activeUndoManager();
    if (!undo) return;
    const QPointer<AppModel> self(this);
    const QPointer<UndoManager> manager(undo);
    undo->registerUndo([self, manager, removed] {
        if (self) self->restoreBlocks(removed, manager.data());
    });
    undo->setActionName(removed.size() == 1 ? ModelTexts::deleteOneText
                                            : ModelTexts::deleteTextsPrefix + QString::number(removed.size()) +
                                                  ModelTexts::deleteTextsSuffix);
}

// Sorting by original index before inserting makes each index land where it was: [B] with
// (2,C),(0,A) inserts A at 0, giving [A,B], then C at min(2,2), giving [A,B,C]. An index past the
// end is clamped to append. After restoring, the restored blocks become the selection, with the
// last pair's block as primary.
void AppModel::restoreBlocks(const RemovedBlocks& removed, UndoManager* undo) {
    const QPointer<AppModel> self(this);
    const QPointer<UndoManager> manager(undo);
    if (m_phase.is(Phase::Kind::running)) {
        // Registered during the undo, this becomes the redo: the restore
        // stays available until the job is over.
        if (undo)
            undo->registerUndo([self, manager, removed] {
                if (self) self->restoreBlocks(removed, manager.data());
            });
        return;
    }
    RemovedBlocks sorted = removed;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<TextBlock> blocks = m_blocks;
    for (const auto& [offset, block] : sorted) {
        blocks.insert(std::min<qsizetype>(offset, blocks.size()), block);
        // setBlocks is called after each insertion, not once at the end.
        setBlocks(blocks);
    }
    if (removed.isEmpty()) {
        setSelection({}, std::nullopt);
    } else {
        QSet<QUuid> ids;
        for (const auto& pair : removed) ids.insert(pair.second.id);
        setSelection(ids, removed.last().second.id);
    }
    setShowTextPanel(true);
    // The redo deletes whatever is selected when it runs, which right after this restore is
    // exactly the restored blocks.
    if (undo)
        undo->registerUndo([self, manager] {
            if (self) self->deleteSelectedBlocks(manager.data());
        });
}

TextBlock AppModel::block(const QUuid& id, const TextBlock& fallback) const {
    const auto it = std::find_if(m_blocks.cbegin(), m_blocks.cend(), [&](const TextBlock& b) { return b.id == id; });
    return it != m_blocks.cend() ? *it : fallback;
}

// An unknown id changes nothing and emits nothing; otherwise the whole stored block, its id
// included, is replaced by the given one.
void AppModel::setBlock(const QUuid& id, const TextBlock& block) {
    QList<TextBlock> blocks = m_blocks;
    const auto it = findBlock(blocks, id);
    if (it == blocks.end()) return;
    *it = block;
    setBlocks(blocks);
}

// The item is looked up by fallback.id, so the fallback names the item as well as standing in for
// it. The id comparison rejects the empty TextBlock{} returned for an unknown block, so either a
// missing block or a missing item gives the fallback.
TextItem AppModel::item(const QUuid& blockID, const TextItem& fallback) const {
    const TextBlock owner = block(blockID, TextBlock{});
    const auto it =
        std::find_if(owner.items.cbegin(), owner.items.cend(), [&](const TextItem& i) { return i.id == fallback.id; });
    return owner.id == blockID && it != owner.items.cend() ? *it : fallback;
}

// An unknown block or an item id not in that block changes nothing and emits nothing.
void AppModel::setItem(const QUuid& blockID, const TextItem& item) {
    QList<TextBlock> blocks = m_blocks;
    const auto owner = findBlock(blocks, blockID);
    if (owner == blocks.end()) return;
    const auto it =
        std::find_if(owner->items.begin(), owner->items.end(), [&](const TextItem& i) { return i.id == item.id; });
    if (it == owner->items.end()) return;
    *it = item;
    setBlocks(blocks);
}

void AppModel::installKeyMonitor() {
    // Runs once: without a key monitor the flag stays false, so a later call can still install the
    // handler.
    if (m_keyMonitorInstalled || !m_services.keyMonitor) return;
    m_keyMonitorInstalled = true;
    m_services.keyMonitor->setHandler(
        this, [self = QPointer<AppModel>(this)](const KeyPress& press) { return self && self->handleKeyDown(press); });
}

bool AppModel::handleKeyDown(const KeyPress& press) {
    // Only backspace and forward delete are considered; anything else returns false, so the key is
    // not consumed.
    if (press.key != KeyPress::Key::backspace && press.key != KeyPress::Key::forwardDelete) return false;
    // Keys pressed outside the main window, in a panel or while editing text are passed on, so
    // they keep their usual text meaning.
    if (!press.inMainWindow || press.inPanel || press.editingText || !canDeleteSelectedBlocks()) return false;
    // The press's window supplies the undo manager; without one, deleteSelectedBlocks falls back
    // to the services.
    UndoManager* undo = press.window ? UndoManager::forWindow(press.window) : nullptr;
    deleteSelectedBlocks(undo);
    return true;
}

}  // namespace velmora
