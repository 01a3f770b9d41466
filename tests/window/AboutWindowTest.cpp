/*
 * Drives the about window through the shell. The window must be created once and then reused. It
 * must list one row per open-source component, with visible dividers only between rows. Clicking a
 * row opens a licence sheet, and Escape closes that sheet while the about window stays open.
 */
#include "WindowFixture.h"

#include "Velmora/Window/OpenSourceItem.h"

#include <QTest>

using namespace velmora;

TEST_F(WindowFixture, AboutOpensOnceAndListsEveryComponentWithDividersBetween) {
    shell().showAbout();
    QQuickWindow* about = shell().aboutWindow();
    ASSERT_NE(about, nullptr);
    // A second showAbout must return the same window rather than a new one.
    shell().showAbout();
    EXPECT_EQ(shell().aboutWindow(), about);
    EXPECT_EQ(about->objectName(), QStringLiteral("about"));
    EXPECT_EQ(about->title(), QStringLiteral("Velmora 정보"));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(about));

    const auto rows = findAll(about->contentItem(), QRegularExpression("^aboutRow-"));
    EXPECT_EQ(rows.size(), OpenSourceItem::all().size());
    int dividers = 0;
    for (QQuickItem* d : findAll(about->contentItem(), QRegularExpression("^aboutDivider$")))
        dividers += d->isVisible();
    EXPECT_EQ(dividers, OpenSourceItem::all().size() - 1);
}

TEST_F(WindowFixture, LicenceSheetShowsTheFontTextAndEscapeClosesOnlyTheSheet) {
    shell().showAbout();
    QQuickWindow* about = shell().aboutWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    // The index of the last component's row, whose licence text is compared below.
    const int fonts = OpenSourceItem::all().size() - 1;
    const auto rows = findAll(about->contentItem(), QRegularExpression(QString("^aboutRow-%1$").arg(fonts)));
    ASSERT_EQ(rows.size(), 1);
    QQuickItem* row = rows.first();
    // Clicks the centre of the row, mapped into window coordinates.
    QTest::mouseClick(about, Qt::LeftButton, {}, row->mapToScene({row->width() / 2, row->height() / 2}).toPoint());

    auto* sheet = about->findChild<QQuickWindow*>("licenseSheet");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    const auto texts = findAll(sheet->contentItem(), QRegularExpression("^licenceText$"));
    ASSERT_EQ(texts.size(), 1);
    QQuickItem* text = texts.first();
    EXPECT_EQ(text->property("text").toString(), OpenSourceItem::all().last().text());
    // Rules out the sheet's not-found fallback text.
    EXPECT_NE(text->property("text").toString(), QStringLiteral("라이선스 파일을 찾을 수 없어요."));

    // The sheet must be active first, so that Escape reaches it and not the about window.
    sheet->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));
    EXPECT_TRUE(about->isVisible());
}
