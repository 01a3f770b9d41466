// Text blocks in the model: presets, selection, items, deletion with undo,
// and the delete keys.
#include "ModelFixture.h"

#include "Velmora/platform/UndoManager.h"

#include <gtest/gtest.h>

namespace {

// A model with a source and the A4 purpose, so that blocks can be deleted.
// The window's undo manager is the active one.
struct Editing {
    // Members are built in declaration order, so `undo` exists before `model` receives a pointer
    // to it, and `model` is destroyed first.
    ModelFixture fixture;
    UndoManager undo;
    AppModel model{services(&undo)};
    Editing() { model.open(fixture.writePicture("menu.png", ModelFixture::gradient(400, 560))); }

    // The model asks this function for the active undo manager. It always returns the pointer
    // captured from Editing.
    static ModelServices services(UndoManager* undo) {
        ModelServices s;
        s.activeUndoManager = [undo] { return undo; };
        return s;
    }
};

}  // namespace

TEST(TextEditing, AddingAPreset) {
    AppModel model;
    model.addText(TextPreset::bottom);
    ASSERT_EQ(model.blocks().size(), 1);
    const TextBlock& block = model.blocks()[0];
    // This is the preset's vertical position.
    EXPECT_DOUBLE_EQ(block.position.y(), 0.93);
    EXPECT_EQ(block.items[0].text, QStringLiteral("매장 이름 · 010-0000-0000"));
    EXPECT_EQ(model.selectedBlockIDs(), QSet<QUuid>{block.id});
    EXPECT_EQ(model.primaryBlockID(), block.id);
    EXPECT_EQ(model.selectedItemID(), block.items[0].id);
    EXPECT_TRUE(model.showTextPanel());
}

TEST(TextEditing, ExtendingTheSelection) {
    AppModel model;
    model.addText(TextPreset::title);
    model.addText(TextPreset::bottom);
    const QUuid a = model.blocks()[0].id;
    const QUuid b = model.blocks()[1].id;

    model.select(a, false);
    // Extending onto the only selected block does not toggle it off.
    model.select(a, true);  // a lone selection stays
    EXPECT_EQ(model.selectedBlockIDs(), QSet<QUuid>{a});
    // Extending adds the block and makes it primary.
    model.select(b, true);
    EXPECT_EQ(model.selectedBlockIDs(), (QSet<QUuid>{a, b}));
    EXPECT_EQ(model.primaryBlockID(), b);
    model.select(b, true);  // toggled off: the other becomes primary
    EXPECT_EQ(model.selectedBlockIDs(), QSet<QUuid>{a});
    EXPECT_EQ(model.primaryBlockID(), a);
    model.select(std::nullopt, false);
    EXPECT_TRUE(model.selectedBlockIDs().isEmpty());
    EXPECT_FALSE(model.primaryBlockID());
    EXPECT_FALSE(model.selectedItemID());
}

TEST(TextEditing, PrimaryBlockChangesOnlyWithinTheSelection) {
    AppModel model;
    model.addText(TextPreset::titlePrice);
    model.addText(TextPreset::bottom);
    model.addText(TextPreset::title);
    const QUuid a = model.blocks()[0].id;
    const QUuid b = model.blocks()[1].id;
    const QUuid c = model.blocks()[2].id;
    model.select(a, false);
    model.select(b, true);

    model.setPrimaryBlockID(a);
    EXPECT_EQ(model.selectedBlockIDs(), (QSet<QUuid>{a, b}));
    EXPECT_EQ(model.primaryBlockID(), a);
    // A new primary block selects its first item.
    EXPECT_EQ(model.selectedItemID(), model.blocks()[0].items[0].id);
    // The chosen line stays while the primary block does not change.
    model.setSelectedItemID(model.blocks()[0].items[1].id);
    model.setPrimaryBlockID(a);
    EXPECT_EQ(model.selectedItemID(), model.blocks()[0].items[1].id);
    // A block outside the selection cannot become primary.
    model.setPrimaryBlockID(c);
    EXPECT_EQ(model.primaryBlockID(), a);
}

TEST(TextEditing, ItemsAndStyle) {
    AppModel model;
    model.addText(TextPreset::titlePrice);
    TextBlock block = model.blocks()[0];
    TextItem first = block.items[0];
    first.color = RGBA{1, 0, 0, 1};
    first.effect = TextEffect::outline;
    model.setItem(block.id, first);
    model.addItem(TextRole::price);
    block = model.blocks()[0];
    ASSERT_EQ(block.items.size(), 3);
    EXPECT_EQ(block.items[2].text, QStringLiteral("0,000원"));
    // A new item copies the colour of the block's first item.
    EXPECT_EQ(block.items[2].color, (RGBA{1, 0, 0, 1}));  // from the first item
    EXPECT_EQ(model.selectedItemID(), block.items[2].id);

    model.setSelectedItemID(block.items[0].id);
    // The style of the selected item is copied to every item.
    model.applyStyleToAllItems();
    for (const TextItem& item : model.blocks()[0].items) EXPECT_EQ(item.effect, TextEffect::outline);

    model.deleteItem(block.items[0].id);
    EXPECT_EQ(model.blocks()[0].items.size(), 2);
    // Deleting the selected item moves the selection to the first remaining item.
    EXPECT_EQ(model.selectedItemID(), model.blocks()[0].items[0].id);
}

TEST(TextEditing, DeleteUndoRedo) {
    Editing e;
    e.model.addText(TextPreset::title);
    e.model.addText(TextPreset::titlePrice);
    e.model.addText(TextPreset::bottom);
    const QList<TextBlock> original = e.model.blocks();
    e.model.select(original[0].id, false);
    e.model.select(original[2].id, true);
    ASSERT_TRUE(e.model.canDeleteSelectedBlocks());

    e.model.deleteSelectedBlocks(&e.undo);
    EXPECT_EQ(e.model.blocks().size(), 1);
    // The undo action name carries the number of blocks deleted.
    EXPECT_EQ(e.undo.undoActionName(), QStringLiteral("문구 2개 삭제"));

    e.undo.undo();
    EXPECT_EQ(e.model.blocks(), original);  // at their old places
    EXPECT_EQ(e.model.selectedBlockIDs(), (QSet<QUuid>{original[0].id, original[2].id}));
    // Undo also restores the selection, with the block selected last as primary.
    EXPECT_EQ(e.model.primaryBlockID(), original[2].id);
    EXPECT_TRUE(e.undo.canRedo());

    e.undo.redo();
    EXPECT_EQ(e.model.blocks(), QList<TextBlock>{original[1]});
    e.undo.undo();
    EXPECT_EQ(e.model.blocks(), original);
}

TEST(TextEditing, DeletingTheLastItemDeletesTheBlockUndoably) {
    Editing e;
    e.model.addText(TextPreset::title);
    const QList<TextBlock> before = e.model.blocks();
    e.model.deleteItem(before[0].items[0].id);
    EXPECT_TRUE(e.model.blocks().isEmpty());
    EXPECT_EQ(e.undo.undoActionName(), QStringLiteral("문구 삭제"));
    e.undo.undo();
    EXPECT_EQ(e.model.blocks(), before);
}

TEST(TextEditing, NothingIsDeletedOrRestoredDuringAJob) {
    Editing e;
    // A fake upscaler that never finishes keeps the job running.
    e.fixture.addScript("realesrgan-ncnn-vulkan", "sleep 30");
    e.fixture.addScript("velmora-upscale", "sleep 30");
    e.model.addText(TextPreset::title);
    e.model.select(e.model.blocks()[0].id, false);
    e.model.deleteSelectedBlocks(&e.undo);
    e.model.addText(TextPreset::bottom);

    e.model.run();
    ASSERT_TRUE(e.model.phase().is(Phase::Kind::running));
    EXPECT_FALSE(e.model.canDeleteSelectedBlocks());
    // The fields follow the DeleteKeys table: the key, then whether it came from the main window,
    // from a panel, or while typing.
    KeyPress press{KeyPress::Key::backspace, true, false, false, nullptr};
    EXPECT_FALSE(e.model.handleKeyDown(press));

    // During a job the restore is held back: blocks stay unchanged, yet the action moves to redo.
    e.undo.undo();  // postponed: becomes the redo
    EXPECT_EQ(e.model.blocks().size(), 1);
    EXPECT_TRUE(e.undo.canRedo());
    e.model.cancel();
    e.undo.redo();  // the restore, now that no job runs
    EXPECT_EQ(e.model.blocks().size(), 2);
}

TEST(TextEditing, DeleteKeys) {
    Editing e;
    e.model.addText(TextPreset::title);
    const struct {
        const char* name;
        KeyPress press;
        bool handled;
    } rows[] = {
        {"other key", {KeyPress::Key::other, true, false, false, nullptr}, false},
        {"not the main window", {KeyPress::Key::backspace, false, false, false, nullptr}, false},
        {"a panel", {KeyPress::Key::forwardDelete, true, true, false, nullptr}, false},
        {"typing", {KeyPress::Key::backspace, true, false, true, nullptr}, false},
        {"delete", {KeyPress::Key::forwardDelete, true, false, false, nullptr}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the last row is handled. It deletes the block that addText selected.
        EXPECT_EQ(e.model.handleKeyDown(row.press), row.handled);
    }
    EXPECT_TRUE(e.model.blocks().isEmpty());
    // Nothing selected: nothing to delete.
    EXPECT_FALSE(e.model.handleKeyDown(rows[4].press));
}

TEST(TextEditing, AlignNeedsAPrintPlan) {
    AppModel model;
    model.addText(TextPreset::title);
    const QList<TextBlock> before = model.blocks();
    model.setPurpose(Purpose::enlarge(2));
    // An enlargement has no print plan, so aligning leaves the blocks unchanged.
    model.align(AlignAction::left);
    EXPECT_EQ(model.blocks(), before);
}
