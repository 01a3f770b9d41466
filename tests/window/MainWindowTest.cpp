/*
 * Drives the whole main window through WindowFixture. Tests open pictures in the AppModel, click
 * and type at QML items found by object name, and compare visibility, texts and the model's state.
 * visible and textOf accept a missing item, so a renamed object gives a failed expectation instead
 * of a crash. Calls to settle come between a model change and reading or clicking items.
 */
#include "WindowFixture.h"

#include "Velmora/AppModel/AppModel.h"
#include "Velmora/Window/WindowDialogs.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {

bool visible(QQuickItem* item) { return item && item->isVisible(); }

QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }

}  // namespace

TEST_F(WindowFixture, EmptyWindowShowsTheDropZoneOnly) {
    EXPECT_EQ(window()->objectName(), QStringLiteral("main"));
    EXPECT_EQ(window()->title(), QStringLiteral("Velmora"));
    EXPECT_GE(window()->minimumWidth(), 820);
    EXPECT_GE(window()->minimumHeight(), 620);
    EXPECT_TRUE(visible(item("dropZone")));
    EXPECT_FALSE(visible(item("openAnotherButton")));
    EXPECT_FALSE(visible(item("progressCard")));
    // With no picture open there is nothing to run.
    EXPECT_FALSE(item("runButton")->isEnabled());
    EXPECT_FALSE(visible(item("recommendedBadge")));
}

TEST_F(WindowFixture, ChooseFileButtonAsksForAnImage) {
    QSignalSpy asked(&shell().dialogs(), &WindowDialogs::fileRequested);
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("chooseFileButton")));
    ASSERT_EQ(asked.size(), 1);
    // Argument 1 is the list of name filters, and the first filter must accept PNG.
    EXPECT_TRUE(asked.first().at(1).toStringList().first().contains("*.png"));
    // The chosen file is opened.
    shell().dialogs().fileChosen(QUrl::fromLocalFile(picture("chosen.png", {300, 200})));
    EXPECT_TRUE(model().source().has_value());
}

TEST_F(WindowFixture, OpeningShowsThePaperWithTitleStatusAndLegend) {
    const QString path = picture("menu.png", {1200, 800});
    model().open(path);
    settle();
    // Format: name · width × height px — app name.
    EXPECT_EQ(window()->title(), QStringLiteral("menu.png · 1200 × 800px — Velmora"));
    EXPECT_FALSE(visible(item("dropZone")));
    EXPECT_TRUE(visible(item("paperPreview")));
    EXPECT_TRUE(visible(item("openAnotherButton")));
    EXPECT_TRUE(item("openAnotherButton")->isEnabled());
    // A landscape picture turns the sheet: A4 reads 29.7 × 21cm.
    EXPECT_EQ(textOf(item("sizeText")), QStringLiteral("A4 · 실제 크기 29.7 × 21cm"));
    EXPECT_TRUE(textOf(item("legendText")).contains(QStringLiteral("점선 = 재단선")));
    // The status line shows the model's status text unchanged.
    EXPECT_EQ(textOf(item("statusText")), model().status()->text);
    EXPECT_TRUE(visible(item("statusText")));
    // A flat logo recommends the SVG.
    EXPECT_TRUE(visible(item("recommendedBadge")));
    EXPECT_EQ(textOf(item("runButton")), model().purpose().actionTitle());
}

TEST_F(WindowFixture, ControlNumbersChooseThePurposeInShortcutOrder) {
    model().open(picture("logo.png", {800, 600}));
    settle(50);
    for (int number = 1; number <= 9; ++number) {
        SCOPED_TRACE(number);
        // Ctrl+1 … Ctrl+9 pick offered purposes 0 … 8, and the chip with the same index shows as
        // selected.
        QTest::keyClick(window(), Qt::Key(Qt::Key_0 + number), Qt::ControlModifier);
        settle(30);
        EXPECT_EQ(model().purpose(), Purpose::offered()[number - 1]);
        EXPECT_TRUE(item(QString("chip-%1").arg(number - 1).toLatin1())->property("selected").toBool());
    }
}

TEST_F(WindowFixture, OptionsFollowThePurpose) {
    model().open(picture("logo.png", {800, 600}));
    struct Case {
        Purpose purpose;
        bool removeBackground, orientation, vectorColor;
    } cases[] = {
        {Purpose::printGroup()[0], true, true, false},
        {Purpose::enlarge(2), true, false, false},
        {Purpose::cutout(), false, false, false},
        {Purpose::vector(), true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purpose.id().toStdString());
        model().setPurpose(c.purpose);
        settle(30);
        EXPECT_EQ(visible(item("removeBackground")), c.removeBackground);
        EXPECT_EQ(visible(item("orientation")), c.orientation);
        // Fit and the output button appear exactly when orientation does.
        EXPECT_EQ(visible(item("fit")), c.orientation);
        EXPECT_EQ(visible(item("outputButton")), c.orientation);
        EXPECT_EQ(visible(item("vectorColor")), c.vectorColor);
        EXPECT_EQ(visible(item("vectorDetail")), c.vectorColor);
    }
}

TEST_F(WindowFixture, ChipsAndSegmentsSetTheModel) {
    model().open(picture("logo.png", {800, 600}));
    settle(50);
    // chip-6 is expected to be enlarge ×4; chip-0 then returns to a print purpose, whose fit and
    // orientation segments can be clicked.
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("chip-6")));
    EXPECT_EQ(model().purpose(), Purpose::enlarge(4));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("chip-0")));
    settle(50);
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("fit-1")));
    EXPECT_EQ(model().fit(), FitMode::fit);
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("orientation-0")));
    EXPECT_FALSE(model().landscape());
}

TEST_F(WindowFixture, TextButtonAddsTheTitlePriceBlockThenTogglesThePanel) {
    model().open(picture("logo.png", {800, 600}));
    settle(50);
    QQuickItem* button = item("textButton");
    EXPECT_TRUE(textOf(button).endsWith(QStringLiteral("문구 넣기")));
    // The first click adds one block and opens the panel, and the label then counts the blocks.
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(button));
    ASSERT_EQ(model().blocks().size(), 1);
    EXPECT_TRUE(model().showTextPanel());
    EXPECT_TRUE(textOf(button).endsWith(QStringLiteral("문구 1")));
    // Later clicks only toggle the panel and add nothing.
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(button));
    EXPECT_EQ(model().blocks().size(), 1);
    EXPECT_FALSE(model().showTextPanel());
}

TEST_F(WindowFixture, DropsOpenTheFirstFileAndRefuseTheRest) {
    const QString first = picture("first.png", {400, 300});
    const QString second = picture("second.png", {300, 400});
    // An empty list and a remote URL are refused, and no picture is opened.
    EXPECT_FALSE(adapter().openDropped({}));
    EXPECT_FALSE(adapter().openDropped({QUrl("https://example.com/a.png")}));
    EXPECT_FALSE(model().source().has_value());
    // Several local files: the first is opened and the call reports success.
    EXPECT_TRUE(adapter().openDropped({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
    ASSERT_TRUE(model().source().has_value());
    EXPECT_EQ(model().source()->url, first);
}

TEST_F(WindowFixture, PaperDragMovesTheFocusOfAnOverflowingPicture) {
    // A 3:1 picture overflows the A4 sheet sideways, so the paper accepts drags.
    model().open(picture("wide.png", {2400, 800}));
    settle();
    QQuickItem* paper = item("paperPreview");
    ASSERT_TRUE(paper->property("overflows").toBool());
    const QPoint from = centreOf(paper);
    QTest::mousePress(window(), Qt::LeftButton, {}, from);
    // Moving 60 points left in 5-point steps moves the picture left, which pushes the focus right.
    for (int dx = 5; dx <= 60; dx += 5) QTest::mouseMove(window(), from - QPoint(dx, 0));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, from - QPoint(60, 0));
    EXPECT_GT(model().focus().x(), 0.5);
    EXPECT_DOUBLE_EQ(model().focus().y(), 0.5);
}

TEST_F(WindowFixture, OpenAnotherImageIsDisabledWhileRunningAndCtrlOStillAsks) {
    model().open(picture("logo.png", {800, 600}));
    model().setPurpose(Purpose::vector());
    settle(50);
    QSignalSpy asked(&shell().dialogs(), &WindowDialogs::fileRequested);
    // The vector run has entered the running phase by the time run returns.
    model().run();
    ASSERT_TRUE(model().phase().is(Phase::Kind::running));
    EXPECT_FALSE(item("openAnotherButton")->isEnabled());
    EXPECT_TRUE(visible(item("progressCard")));
    EXPECT_TRUE(textOf(item("progressText")).contains(QStringLiteral("…")));
    // Cancelling returns the phase to ready; Ctrl+O must then emit exactly one file request.
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item("cancelButton")));
    EXPECT_TRUE(model().phase().is(Phase::Kind::ready));
    QTest::keyClick(window(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(asked.size(), 1);
}
