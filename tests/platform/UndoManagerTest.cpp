/*
 * Drives UndoManager through parameterized sequences of actions that register their own inverse
 * when they run, then through a small block model whose deletions and restores register each
 * other. Further tests pin down rules for work done inside a running undo: registrations there
 * become the redo step and can be named, several of them form one step run last-first, a nested
 * undo is ignored, and removeAllActions clears everything. Other tests cover a throwing action,
 * how often the changed signal is emitted, and the one manager that forWindow gives per window.
 */
#include "Velmora/platform/UndoManager.h"

#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Stack behaviour of actions that, like a delete and its restore, register
// their inverse under no name of their own when they run.
struct StackCase {
    // Becomes the test's name through the generator passed to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    // "+x": register an action named x outside undo and redo; "u": undo;
    // "r": redo; "-": an action that registers nothing; "!": removeAllActions.
    std::vector<std::string> steps;
    // Each action appends its name when it runs, so "ba" means b ran first and a ran second.
    std::string ran;   // the actions run, in order
    QString undoName;  // empty: cannot undo
    QString redoName;  // empty: cannot redo
};

class UndoStacks : public testing::TestWithParam<StackCase> {};

// add registers an action that appends its name to ran and then calls add again, so running it
// registers the same action as its inverse: undoing "a" leaves "a" to redo. The std::function
// captures itself by reference so that it can recurse, and each registration copies its own name.
// A "-" action stops the recursion, which is why undoing it leaves nothing to redo.
TEST_P(UndoStacks, FollowTheRegistrations) {
    UndoManager undo;
    std::string ran;
    std::function<void(std::string)> add = [&](std::string name) {
        undo.registerUndo([&, name] {
            ran += name;
            if (name != "-") add(name);
        });
    };
    for (const std::string& step : GetParam().steps) {
        if (step == "u") {
            undo.undo();
        } else if (step == "r") {
            undo.redo();
        } else if (step == "!") {
            undo.removeAllActions();
        } else {
            // "+x" drops its first character and keeps "x"; "-" keeps "-" as both its name and the
            // flag that stops re-registration.
            const std::string name = step == "-" ? step : step.substr(1);
            add(name);
            // Naming happens after the registration, so the name goes to the step just registered.
            undo.setActionName(QString::fromStdString(name));
        }
    }
    EXPECT_EQ(ran, GetParam().ran);
    // The case gives no separate flag: an empty expected name stands for "cannot undo".
    EXPECT_EQ(undo.canUndo(), !GetParam().undoName.isEmpty());
    EXPECT_EQ(undo.canRedo(), !GetParam().redoName.isEmpty());
    EXPECT_EQ(undo.undoActionName(), GetParam().undoName);
    EXPECT_EQ(undo.redoActionName(), GetParam().redoName);
}

// Worked trace of RedoKeepsTheOtherRedo: +a and +b stack a under b; u runs b (ran "b"), which
// registers b to redo; u runs a (ran "ba"), which puts a on top of the redo stack; r runs a (ran
// "baa"), which registers a to undo and leaves b to redo. The names on the redo side are never set
// during the undo, so the expected names show that a re-registered step keeps the name of the step
// that was undone.
INSTANTIATE_TEST_SUITE_P(
    Sequences, UndoStacks,
    testing::Values(StackCase{"Empty", {"u", "r"}, "", "", ""}, StackCase{"OneRegistered", {"+a"}, "", "a", ""},
                    StackCase{"UndoMovesToRedoWithTheName", {"+a", "u"}, "a", "", "a"},
                    StackCase{"RedoMovesBack", {"+a", "u", "r"}, "aa", "a", ""},
                    StackCase{"RoundTripsRepeat", {"+a", "u", "r", "u", "r", "u"}, "aaaaa", "", "a"},
                    StackCase{"LastFirst", {"+a", "+b", "u"}, "b", "a", "b"},
                    StackCase{"BothUndone", {"+a", "+b", "u", "u"}, "ba", "", "a"},
                    StackCase{"RedoKeepsTheOtherRedo", {"+a", "+b", "u", "u", "r"}, "baa", "a", "b"},
                    StackCase{"NewActionClearsRedo", {"+a", "+b", "u", "+c"}, "b", "c", ""},
                    StackCase{"UndoRegisteringNothingLeavesNoRedo", {"-", "u"}, "-", "", ""},
                    StackCase{"RemoveAll", {"+a", "+b", "u", "!"}, "b", "", ""}),
    [](const testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

// The text blocks the model deletes and restores, reduced to what undo sees:
// a restore postponed while a job runs registers itself again.
struct Blocks {
    // A reference, so the manager must outlive the model and every action that captures this.
    UndoManager& undo;
    std::vector<int> blocks;
    std::vector<int> selected;
    // Stands for a job in progress; while it is true, restore postpones itself instead of touching
    // blocks.
    bool running = false;

    // Records (index, value) pairs in ascending index order before erasing, so restore can put
    // each block back at its old offset. Example: blocks {1,2,3,4} with {2,4} selected gives
    // removed {(1,2),(3,4)} and leaves {1,3}.
    void deleteSelected() {
        std::vector<std::pair<std::size_t, int>> removed;
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (std::count(selected.begin(), selected.end(), blocks[i])) removed.emplace_back(i, blocks[i]);
        // With nothing selected, nothing is registered, so no empty step appears in the undo
        // stack.
        if (removed.empty()) return;
        std::erase_if(blocks, [&](int b) { return std::count(selected.begin(), selected.end(), b) > 0; });
        selected.clear();
        undo.registerUndo([this, removed] { restore(removed); });
        // One block gets the singular name; several get the count, for example the text with 2
        // when two blocks go.
        undo.setActionName(removed.size() == 1 ? QStringLiteral("문구 삭제")
                                               : QStringLiteral("문구 %1개 삭제").arg(removed.size()));
    }

    // When a job is running, it registers itself again and returns; because that happens during
    // the undo, the same restore moves to the redo stack with the blocks unchanged.
    void restore(const std::vector<std::pair<std::size_t, int>>& removed) {
        if (running) {
            undo.registerUndo([this, removed] { restore(removed); });
            return;
        }
        selected.clear();
        for (const auto& [offset, block] : removed) {
            // Inserting in ascending order rebuilds the original layout: (1,2) into {1,3} gives
            // {1,2,3}, and then (3,4) gives {1,2,3,4}. std::min stops an offset past the current
            // end from inserting out of range.
            blocks.insert(blocks.begin() + std::min(offset, blocks.size()), block);
            selected.push_back(block);
        }
        // deleteSelected reads selected when it runs, and the loop above has just set it to the
        // restored blocks, so redo deletes exactly those.
        undo.registerUndo([this] { deleteSelected(); });
    }
};

// restore never calls setActionName, so the name expected on the redo side and then again on the
// undo side is the one carried over from the deletion.
TEST(UndoManagerTest, DeleteUndoRedoRoundTrip) {
    UndoManager undo;
    Blocks model{undo, {1, 2, 3, 4}, {2, 4}};

    model.deleteSelected();
    EXPECT_EQ(model.blocks, (std::vector<int>{1, 3}));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("문구 2개 삭제"));

    undo.undo();
    EXPECT_EQ(model.blocks, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(model.selected, (std::vector<int>{2, 4}));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("문구 2개 삭제"));

    undo.redo();
    EXPECT_EQ(model.blocks, (std::vector<int>{1, 3}));
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("문구 2개 삭제"));

    undo.undo();
    EXPECT_EQ(model.blocks, (std::vector<int>{1, 2, 3, 4}));
}

// Two deletions: the first removes block 1 and the second removes block 2. The undo at 411 runs
// the second restore while running is true, so that restore only re-registers itself as the redo;
// the first deletion stays undoable.
TEST(UndoManagerTest, RestorePostponedDuringAJobStaysAvailableAsRedo) {
    UndoManager undo;
    Blocks model{undo, {1, 2}, {1}};
    model.deleteSelected();
    model.selected = {2};
    model.deleteSelected();

    model.running = true;
    undo.undo();
    EXPECT_TRUE(model.blocks.empty());
    EXPECT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("문구 삭제"));

    // Redoing the postponed restore once the job is over puts the block
    // back, and its deletion is undoable again; the older deletion was not
    // touched meanwhile.
    model.running = false;
    // With the job over, the postponed restore puts block 2 back and registers its deletion, so
    // the next two undos delete 2 and then restore 1.
    undo.redo();
    EXPECT_EQ(model.blocks, (std::vector<int>{2}));
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_TRUE(model.blocks.empty());
    undo.undo();
    EXPECT_EQ(model.blocks, (std::vector<int>{1}));
}

// A name set during an undo goes to what that undo registered, which is the redo step.
TEST(UndoManagerTest, NamingDuringUndoNamesTheRedo) {
    UndoManager undo;
    undo.registerUndo([&] {
        undo.registerUndo([] {});
        undo.setActionName(QStringLiteral("다시 하기"));
    });
    undo.setActionName(QStringLiteral("되돌리기"));
    undo.undo();
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("다시 하기"));

    // Naming with nothing registered names nothing.
    UndoManager empty;
    // With no step registered, the name has nowhere to go and undoActionName stays empty.
    empty.setActionName(QStringLiteral("x"));
    EXPECT_EQ(empty.undoActionName(), QString());
}

// The two actions registered in one undo form a single redo step, and redo runs them in reverse
// order of registration. They register nothing, so afterwards there is nothing to undo or redo.
TEST(UndoManagerTest, RegistrationsOfOneUndoFormOneRedoRunLastFirst) {
    UndoManager undo;
    std::string ran;
    undo.registerUndo([&] {
        undo.registerUndo([&] { ran += "first"; });
        undo.registerUndo([&] { ran += "second,"; });
    });
    undo.undo();
    undo.redo();
    EXPECT_EQ(ran, "second,first");
    EXPECT_FALSE(undo.canRedo());
    EXPECT_FALSE(undo.canUndo());
}

// The inner undo() is ignored, so the other registered action never runs and runs stays at 1; the
// registration after it still becomes a redo.
TEST(UndoManagerTest, NestedUndoAndRemoveAllDuringUndo) {
    UndoManager undo;
    int runs = 0;
    undo.registerUndo([&] { ++runs; });
    undo.registerUndo([&] {
        ++runs;
        undo.undo();  // ignored: an undo is running
        undo.registerUndo([] {});
    });
    undo.undo();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(undo.canRedo());

    // removeAllActions inside an undo also clears what that same undo registered just before it.
    undo.registerUndo([&] {
        undo.registerUndo([] {});
        undo.removeAllActions();
    });
    undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

// The throwing action is still removed from the undo stack, isUndoing is reset, and whatever it
// registered before the throw becomes a redo; the next undo then reaches the older action.
TEST(UndoManagerTest, ThrowingActionIsSpentAndLeavesTheManagerUsable) {
    UndoManager undo;
    int first = 0;
    undo.registerUndo([&] { ++first; });
    undo.registerUndo([&] {
        undo.registerUndo([] {});
        throw std::runtime_error("disk full");
    });
    EXPECT_THROW(undo.undo(), std::runtime_error);
    EXPECT_FALSE(undo.isUndoing());
    EXPECT_TRUE(undo.canRedo());  // what it registered before throwing
    undo.undo();
    EXPECT_EQ(first, 1);
}

// The counts show one changed signal for the registration and one for naming it (2), then one for
// each whole undo even with two registrations and a name inside it, and one each for redo and
// removeAllActions.
TEST(UndoManagerTest, ChangedOncePerUserStep) {
    UndoManager undo;
    int changes = 0;
    QObject::connect(&undo, &UndoManager::changed, [&] { ++changes; });
    undo.registerUndo([&] {
        undo.registerUndo([] {});
        undo.registerUndo([] {});
        undo.setActionName(QStringLiteral("b"));
    });
    undo.setActionName(QStringLiteral("a"));
    EXPECT_EQ(changes, 2);
    undo.undo();
    EXPECT_EQ(changes, 3);
    undo.redo();
    EXPECT_EQ(changes, 4);
    undo.removeAllActions();
    EXPECT_EQ(changes, 5);
}

// forWindow returns the same manager each time for the same window, a different one for another
// window, and null for a null window.
TEST(UndoManagerTest, OneManagerPerWindow) {
    QWindow first;
    QWindow second;
    UndoManager* manager = UndoManager::forWindow(&first);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(UndoManager::forWindow(&first), manager);
    EXPECT_NE(UndoManager::forWindow(&second), manager);
    EXPECT_EQ(UndoManager::forWindow(nullptr), nullptr);
}

}  // namespace
}  // namespace velmora
