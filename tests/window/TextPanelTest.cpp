// The text panel and the text on the paper in the real window: sections,
// labels, the paper's selection and snapping, the delete keys with undo and
// redo, and typing (with an input method) into a line.
#include "TextPanelFixture.h"

#include "Velmora/platform/KeyMonitor.h"

#include <QInputMethodEvent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;

// With no blocks only the panel shows. With one selected block the list and editor show. With two
// selected the align bar replaces the editor and align-3 stays disabled until a third block is
// selected.
TEST_F(TextPanelFixture, SectionsFollowTheSelectionCount) {
    openPoster();
    model().setShowTextPanel(true);
    settle(50);
    EXPECT_TRUE(visible(item("textPanel")));
    EXPECT_FALSE(visible(item("blockList")));
    EXPECT_FALSE(visible(item("alignBar")));
    EXPECT_FALSE(visible(item("blockEditor")));

    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("preset-0")));
    ASSERT_EQ(model().blocks().size(), 1);
    settle(50);
    EXPECT_TRUE(visible(item("blockList")));
    EXPECT_TRUE(visible(item("blockEditor")));
    EXPECT_FALSE(visible(item("alignBar")));

    // Adding presets 1 and 2 after preset 0 gives three blocks, so rows 0 to 2 exist for the
    // clicks below.
    for (int preset : {1, 2})
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item(QString("preset-%1").arg(preset).toLatin1())));
    ASSERT_EQ(model().blocks().size(), 3);
    // Rows select; Ctrl adds.
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("blockRow-0")));
    // With Ctrl the click adds row 1 to the selection instead of replacing row 0.
    QTest::mouseClick(window(), Qt::LeftButton, Qt::ControlModifier, centreOf(item("blockRow-1")));
    settle(50);
    EXPECT_EQ(model().selectedBlockIDs(), (QSet<QUuid>{block(0).id, block(1).id}));
    EXPECT_TRUE(visible(item("alignBar")));
    EXPECT_FALSE(visible(item("blockEditor")));
    EXPECT_FALSE(item("align-3")->isEnabled());
    EXPECT_TRUE(item("align-0")->isEnabled());

    // A third selected block is what enables align-3.
    QTest::mouseClick(window(), Qt::LeftButton, Qt::ControlModifier, centreOf(item("blockRow-2")));
    settle(50);
    EXPECT_EQ(model().selectedBlockIDs().size(), 3);
    EXPECT_TRUE(item("align-3")->isEnabled());

    // Hidden without a print plan, and by its close button.
    model().setPurpose(Purpose::enlarge(2));
    settle(50);
    EXPECT_FALSE(visible(item("textPanel")));
    // A print purpose has to be set again so that the panel is visible and its close button can be
    // clicked.
    model().setPurpose(Purpose::printGroup()[0]);
    settle(50);
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("closeTextPanel")));
    EXPECT_FALSE(model().showTextPanel());
}

TEST_F(TextPanelFixture, LabelsReadTheTitleHeightAndTheLineShare) {
    // Without a title height the millimetres are 0, whatever the scale.
    EXPECT_EQ(TextPanelModel::titleMM(std::nullopt, 0.1), 0);
    struct Case {
        double relSize;
        int titleMM;
        QString label;
    } cases[] = {
        {0.425, 30, QStringLiteral("크기 · 제목의 42% (약 13mm)")},
        {0.29, 30, QStringLiteral("크기 · 제목의 29% (약 9mm)")},
        {1.0, 0, QStringLiteral("크기 · 제목의 100% (약 0mm)")},
    };
    // 0.425 of a 30 mm title is 12.75 mm, shown as 13 mm with the share as 42%; 0.29 gives 8.7 mm,
    // shown as 9 mm; a title of 0 mm still yields a full label.
    for (const Case& c : cases) EXPECT_EQ(TextPanelModel::itemSizeLabel(c.relSize, c.titleMM), c.label);

    openPoster();
    model().addText(TextPreset::title);
    // A block scale of 0.1 makes the title about a tenth of the trim height, which is where the 30
    // mm below comes from.
    adapter().textPanel()->setScale(0.1);
    settle(50);
    // 297 mm trim with bleed (sheet 300) and without: both about 30 mm.
    EXPECT_EQ(textOf(item("blockSizeLabel")), QStringLiteral("묶음 크기 · 제목 글자 높이 약 30mm"));
    model().setBleed(false);
    settle(50);
    EXPECT_EQ(textOf(item("blockSizeLabel")), QStringLiteral("묶음 크기 · 제목 글자 높이 약 30mm"));
    // The line's label reads the same 30 mm title as the first case above, so it matches that
    // string.
    panel().setItemRelSize(0.425);
    settle(50);
    EXPECT_EQ(textOf(item("itemSizeLabel")), QStringLiteral("크기 · 제목의 42% (약 13mm)"));
    EXPECT_EQ(textOf(item("itemHeading")), QStringLiteral("선택한 줄 · 제목"));
}

TEST_F(TextPanelFixture, LineEditorsWriteThroughTheModel) {
    window()->resize(960, 1300);  // the whole panel in view
    openPoster();
    model().addText(TextPreset::titlePrice);
    settle(50);
    // The role keeps the words and brings its size and font.
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("roleButton")));
    settle(300);                                                                // the menu's opening transition
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("role-3")));  // body
    // Only the role changed: the words stay, while the size (0.34) and the font come from the body
    // role.
    TextItem line = block(0).items[0];
    EXPECT_EQ(line.text, QStringLiteral("냉면 출시"));
    EXPECT_EQ(line.role, TextRole::body);
    EXPECT_DOUBLE_EQ(line.relSize, 0.34);
    EXPECT_EQ(line.font, AppFont::nanumGothic);
    settle(50);
    EXPECT_TRUE(textOf(item("roleButton")).startsWith(TextRole(TextRole::body).displayTitle()));

    // Swatches, effect and "apply to all".
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("swatch-2")));
    // The swatch colours only the first line; the second keeps its own colour until "apply to
    // all".
    EXPECT_EQ(block(0).items[0].color, (RGBA{0.86, 0.13, 0.13, 1}));
    EXPECT_EQ(panel().itemSwatch(), 2);
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("itemEffect-1")));
    EXPECT_EQ(block(0).items[0].effect, TextEffect::outline);
    // Both colour and effect of the first line are copied onto the second.
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("applyStyleToAll")));
    EXPECT_EQ(block(0).items[1].color, (RGBA{0.86, 0.13, 0.13, 1}));
    EXPECT_EQ(block(0).items[1].effect, TextEffect::outline);

    // A line is added and removed; removing the last one removes the block.
    panel().addItem(2);
    // addItem(2) appends a third line whose text is the price placeholder.
    ASSERT_EQ(block(0).items.size(), 3);
    EXPECT_EQ(block(0).items[2].text, QStringLiteral("0,000원"));
    settle(50);
    // The last deleteItem button is taken as the new third line's; clicking it leaves two lines
    // and the block itself.
    QTest::mouseClick(window(), Qt::LeftButton, {},
                      centreOf(findAll(window()->contentItem(), QRegularExpression("deleteItem")).last()));
    EXPECT_EQ(block(0).items.size(), 2);
}

TEST_F(TextPanelFixture, PaperClicksSelectWithCtrlAndDragTheSelection) {
    openPoster();
    model().addText(TextPreset::title);
    model().addText(TextPreset::bottom);
    settle(50);
    const QUuid a = block(0).id, b = block(1).id;

    QTest::mouseClick(window(), Qt::LeftButton, {}, onPaper(block(0)));
    EXPECT_EQ(model().selectedBlockIDs(), QSet<QUuid>{a});
    // A Ctrl-click on the only selected block does not empty the selection.
    QTest::mouseClick(window(), Qt::LeftButton, Qt::ControlModifier, onPaper(block(0)));  // lone: stays
    EXPECT_EQ(model().selectedBlockIDs(), QSet<QUuid>{a});
    QTest::mouseClick(window(), Qt::LeftButton, Qt::ControlModifier, onPaper(block(1)));
    EXPECT_EQ(model().selectedBlockIDs(), (QSet<QUuid>{a, b}));
    EXPECT_EQ(model().primaryBlockID(), b);

    // Dragging one of the two moves both and makes it primary.
    const QPointF startA = block(0).position, startB = block(1).position;
    const QPoint from = onPaper(block(0));
    // Moving in six steps of 9 points (54 in all) upward gives the overlay moves during the press,
    // so it is dragging before the release.
    QTest::mousePress(window(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 6; ++step) QTest::mouseMove(window(), from + QPoint(0, -9 * step));
    EXPECT_TRUE(overlay()->dragging());
    QTest::mouseRelease(window(), Qt::LeftButton, {}, from + QPoint(0, -54));
    EXPECT_FALSE(overlay()->dragging());
    EXPECT_EQ(model().selectedBlockIDs(), (QSet<QUuid>{a, b}));
    EXPECT_EQ(model().primaryBlockID(), a);
    EXPECT_LT(block(0).position.y(), startA.y());
    // Both blocks shift by exactly the same amount, so their spacing is kept.
    EXPECT_DOUBLE_EQ(block(0).position.y() - startA.y(), block(1).position.y() - startB.y());

    // A press beside the blocks is the paper's, and keeps the selection.
    const QPoint corner = overlay()->mapToScene(QPointF(3, 3)).toPoint();
    QTest::mouseClick(window(), Qt::LeftButton, {}, corner);
    EXPECT_EQ(model().selectedBlockIDs().size(), 2);
}

TEST_F(TextPanelFixture, AClickWithinSevenPointsOfAGuideSnaps) {
    openPoster();
    model().addText(TextPreset::title);
    settle(50);
    TextBlock moved = block(0);
    // 5 points right of the vertical centre line, inside the seven-point range; y 0.37 keeps any
    // horizontal guide away.
    moved.position = {0.5 + 5 / overlay()->width(), 0.37};
    model().setBlock(moved.id, moved);
    const QPoint at = onPaper(block(0));
    QTest::mousePress(window(), Qt::LeftButton, {}, at);
    // The snap and its guide come on the press alone, before any movement or release.
    settle(30);
    EXPECT_TRUE(overlay()->guideX().has_value());
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
    // After the release the block stays snapped to the centre line while the guide is hidden.
    EXPECT_NEAR(overlay()->layoutOf(block(0)).bounds.center().x(), overlay()->width() / 2, 1e-9);
    EXPECT_FALSE(overlay()->guideX().has_value());
}

TEST_F(TextPanelFixture, DeleteTwoThenUndoAndRedoFromTheEditMenu) {
    openPoster();
    // Blocks 0 and 2 are selected with 2 primary, so the undo below must bring back a selection of
    // two and its primary.
    for (TextPreset preset : {TextPreset::titlePrice, TextPreset::title, TextPreset::bottom}) model().addText(preset);
    const QList<TextBlock> original = model().blocks();
    model().select(original[0].id, false);
    model().select(original[2].id, true);
    // Focus on the content item, not a text field, so that Delete reaches the block handling.
    window()->contentItem()->forceActiveFocus();
    settle(50);

    QTest::keyClick(window(), Qt::Key_Delete);
    ASSERT_EQ(model().blocks().size(), 1);
    // With two blocks deleted the undo label carries the count.
    EXPECT_EQ(actionText("undoAction"), QStringLiteral("실행 취소 문구 2개 삭제"));

    QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model().blocks(), original);
    EXPECT_EQ(model().selectedBlockIDs(), (QSet<QUuid>{original[0].id, original[2].id}));
    EXPECT_EQ(model().primaryBlockID(), original[2].id);
    EXPECT_EQ(actionText("redoAction"), QStringLiteral("실행 복귀 문구 2개 삭제"));

    // Ctrl+Shift+Z and Ctrl+Y both redo; the undo between them gives Ctrl+Y something to redo.
    QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model().blocks(), QList<TextBlock>{original[1]});
    QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model().blocks().size(), 3);
    QTest::keyClick(window(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(model().blocks(), QList<TextBlock>{original[1]});

    // One block: its own name; the panel's delete button is undoable too.
    model().select(original[1].id, false);
    settle(50);
    // With one block selected the label drops the count.
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("deleteBlock")));
    EXPECT_TRUE(model().blocks().isEmpty());
    EXPECT_EQ(actionText("undoAction"), QStringLiteral("실행 취소 문구 삭제"));
}

TEST_F(TextPanelFixture, TypingAndComposingInALineDeleteNoBlock) {
    openPoster();
    model().addText(TextPreset::titlePrice);
    settle(50);
    QQuickItem* field = item("itemText");
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(field));
    ASSERT_TRUE(field->hasActiveFocus());
    // The cursor at the end makes Backspace remove the last character of "냉면 출시".
    field->setProperty("cursorPosition", field->property("length"));

    // Backspace edits the words.
    QTest::keyClick(window(), Qt::Key_Backspace);
    EXPECT_EQ(model().blocks().size(), 1);
    EXPECT_EQ(block(0).items[0].text, QStringLiteral("냉면 출"));

    // Composition: shown in the field, not in the model, until committed;
    // Backspace during it deletes no block, and the commit lands once.
    QSignalSpy edits(&model(), &AppModel::blocksChanged);
    // Sends an input method event with the given preedit, and a commit string when one is given,
    // to whatever object has focus.
    const auto compose = [&](const QString& preedit, const QString& commit = {}) {
        QInputMethodEvent event(preedit, {});
        if (!commit.isEmpty()) event.setCommitString(commit);
        QCoreApplication::sendEvent(window()->focusObject(), &event);
    };
    compose(QStringLiteral("ㅅ"));
    compose(QStringLiteral("시"));
    EXPECT_EQ(field->property("preeditText").toString(), QStringLiteral("시"));
    EXPECT_EQ(block(0).items[0].text, QStringLiteral("냉면 출"));
    // The input method takes a Backspace during composition itself; the
    // delete-key handling, which sees it first, leaves it alone.
    const QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // handleKeyDown returning false means the key was not taken as a block deletion.
    EXPECT_FALSE(model().handleKeyDown(ApplicationKeyMonitor::describe(window(), backspace)));
    EXPECT_EQ(model().blocks().size(), 1);
    compose(QStringLiteral("ㅅ"));  // the input method's answer to it
    compose({}, QStringLiteral("시"));
    EXPECT_EQ(block(0).items[0].text, QStringLiteral("냉면 출시"));
    // The spy started before composing, so its one signal is the commit: the preedit steps never
    // reached the model.
    EXPECT_EQ(edits.size(), 1);
    settle(50);
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(textOf(item("blockSummary")), QStringLiteral("냉면 출시 · 9,900원"));

    // Return starts a second printed line of the item, not the job.
    QTest::keyClick(window(), Qt::Key_Return);
    // The newline goes into the line's text, and the phase shows no job was started by Return.
    EXPECT_EQ(block(0).items[0].text, QStringLiteral("냉면 출시\n"));
    EXPECT_FALSE(model().phase().is(Phase::Kind::running));

    // A click on the paper takes the focus from the field: Delete then means
    // the block.
    QTest::mouseClick(window(), Qt::LeftButton, {}, onPaper(block(0)));
    EXPECT_FALSE(field->hasActiveFocus());
    QTest::keyClick(window(), Qt::Key_Delete);
    EXPECT_TRUE(model().blocks().isEmpty());
}

TEST_F(TextPanelFixture, DeleteDuringAJobDoesNothingAndUndoWaitsForIt) {
    openPoster();  // small for A4: the job starts with the upscaler, which takes a while
    model().addText(TextPreset::title);
    model().addText(TextPreset::bottom);
    window()->contentItem()->forceActiveFocus();
    QTest::keyClick(window(), Qt::Key_Delete);
    ASSERT_EQ(model().blocks().size(), 1);
    model().select(block(0).id, false);

    // While the job runs, Delete leaves the remaining block in place.
    model().run();
    ASSERT_TRUE(model().phase().is(Phase::Kind::running));
    QTest::keyClick(window(), Qt::Key_Delete);
    EXPECT_EQ(model().blocks().size(), 1);
    QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier);
    // The test expects Ctrl+Z during the job to leave the count at one while a redo becomes
    // available.
    ASSERT_TRUE(model().phase().is(Phase::Kind::running));
    EXPECT_EQ(model().blocks().size(), 1);
    EXPECT_TRUE(undo().canRedo());

    model().cancel();
    ASSERT_FALSE(model().phase().is(Phase::Kind::running));
    // After the job ends, Ctrl+Y brings the count to two.
    QTest::keyClick(window(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(model().blocks().size(), 2);
}

namespace {

// The window's one shared tooltip (every ToolTip.visible/text pair drives it).
QObject* toolTip(QQuickItem* anyItem) {
    // The tooltip is looked for among both the QML engine's children and the window's; without one
    // the function returns nullptr, which is why the test below polls it with waitUntil.
    QList<QObject*> candidates = qmlEngine(anyItem)->findChildren<QObject*>();
    candidates << anyItem->window()->findChildren<QObject*>();
    for (QObject* object : candidates)
        if (object->inherits("QQuickToolTip")) return object;
    return nullptr;
}

}  // namespace

TEST_F(TextPanelFixture, HoverShowsAnOpenHandAndTheHelpAndADragAClosedHand) {
    openPoster();
    model().addText(TextPreset::title);
    settle(50);
    const QPoint beside = overlay()->mapToScene(QPointF(3, 3)).toPoint();
    const QPoint over = onPaper(block(0));

    QTest::mouseMove(window(), beside);
    EXPECT_FALSE(overlay()->overBlock());
    // Away from blocks the cursor is not the open hand.
    EXPECT_NE(overlay()->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseMove(window(), over);
    EXPECT_TRUE(overlay()->overBlock());
    EXPECT_EQ(overlay()->cursor().shape(), Qt::OpenHandCursor);
    QObject* tip = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            tip = toolTip(overlay());
            return tip && tip->property("visible").toBool();
        },
        3000));
    EXPECT_EQ(tip->property("text").toString(),
              QStringLiteral("끌어서 옮기기 · Ctrl 클릭으로 여러 개 선택 · ⌫ 키로 지우기 (Ctrl+Z 되돌리기)"));

    // A press switches to the closed hand and hides the tooltip; the hand stays closed while
    // moving.
    QTest::mousePress(window(), Qt::LeftButton, {}, over);
    EXPECT_EQ(overlay()->cursor().shape(), Qt::ClosedHandCursor);
    EXPECT_TRUE(waitUntil([&] { return !tip->property("visible").toBool(); }, 2000));
    QTest::mouseMove(window(), over + QPoint(0, -20));
    EXPECT_EQ(overlay()->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, over + QPoint(0, -20));
    // The release is still over the block, so the open hand comes back.
    EXPECT_EQ(overlay()->cursor().shape(), Qt::OpenHandCursor);

    QTest::mouseMove(window(), beside);
    EXPECT_FALSE(overlay()->overBlock());
    EXPECT_NE(overlay()->cursor().shape(), Qt::OpenHandCursor);
    // Leaving the block hides the tooltip again.
    EXPECT_TRUE(waitUntil([&] { return !tip->property("visible").toBool(); }, 2000));
}

TEST_F(TextPanelFixture, LongTextScrollsInsideThreeLinesKeepingTheCursorInView) {
    window()->resize(960, 1300);
    openPoster();
    model().addText(TextPreset::titlePrice);
    settle(50);
    // Five lines of text, with the cursor put at the very end below.
    const QString words = QStringLiteral("하나\n둘\n셋\n넷\n다섯");
    panel().setItemText(panel().itemIds()[0], words);
    QQuickItem* field = item("itemText");
    QQuickItem* view = item("itemTextView");
    field->forceActiveFocus();
    field->setProperty("cursorPosition", int(words.size()));
    settle(100);
    // Three lines high at most, not five.
    EXPECT_LT(view->height(), 0.75 * field->height());
    // The cursor rectangle, mapped into the view, lies within the view's height, so the view has
    // scrolled to keep the end in sight.
    const QRectF cursor = field->mapRectToItem(view, field->property("cursorRectangle").toRectF());
    EXPECT_GE(cursor.top(), 0);
    EXPECT_LE(cursor.bottom(), view->height());
}
