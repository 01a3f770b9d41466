/*
 * Checks the user-facing strings built by ViewTexts and the licence rows listed by OpenSourceItem.
 * The licence tests point Bundle at a chosen root and clear the override at the end, so later
 * tests see the default bundle again.
 */
#include "Velmora/Window/OpenSourceItem.h"
#include "Velmora/Window/ViewTexts.h"
#include "Velmora/platform/Bundle.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora;

TEST(ViewTexts, ProgressTruncatesThePercentAndKeepsASmallBarVisible) {
    // The percent is truncated, not rounded: 0.004 gives 0.4, shown as 0%, and 0.999 gives 99.9,
    // shown as 99%.
    EXPECT_EQ(ViewTexts::progressText("저장 중", 0.004), QStringLiteral("저장 중… 0%"));
    EXPECT_EQ(ViewTexts::progressText("저장 중", 0.999), QStringLiteral("저장 중… 99%"));
    // With no fraction only the ellipsis follows the label, and the optional third argument is
    // appended after a middle dot.
    EXPECT_EQ(ViewTexts::progressText("준비 중", std::nullopt), QStringLiteral("준비 중…"));
    EXPECT_EQ(ViewTexts::progressText("AI 업스케일 중", 0.4, QStringLiteral("약 1분 남음")),
              QStringLiteral("AI 업스케일 중… 40% · 약 1분 남음"));
    // A tiny fraction still gets a visible width of 6, while 0.5 maps linearly to 110.
    EXPECT_EQ(ViewTexts::progressBarWidth(0.004), 6);
    EXPECT_EQ(ViewTexts::progressBarWidth(0.5), 110);
}

// Unlike progress, the share here is rounded (9.9 shows as 10%). The all-printable line switches
// off between 0.4 and 0.5, even though 0.5 still reads 0%, and orange turns on between 9.9 and 12.
TEST(ViewTexts, ProofLineByShare) {
    struct Case {
        double percent;
        QString text;
        bool allPrintable;
        bool orange;
    } cases[] = {
        {0.4, QStringLiteral("모든 색이 인쇄 가능한 범위예요"), true, false},
        {0.5, QStringLiteral("인쇄로 표현하기 어려운 색 0% · 분홍색 부분은 조금 탁하게 나와요"), false, false},
        {9.9, QStringLiteral("인쇄로 표현하기 어려운 색 10% · 분홍색 부분은 조금 탁하게 나와요"), false, false},
        {12, QStringLiteral("인쇄로 표현하기 어려운 색 12% · 분홍색 부분은 조금 탁하게 나와요"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        const auto line = ViewTexts::proofLine(c.percent);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.allPrintable, c.allPrintable);
        EXPECT_EQ(line.orange, c.orange);
    }
}

TEST(ViewTexts, TitleCarriesTheSourceTheLinuxWay) {
    const QString sub = ViewTexts::subtitle("/tmp/menu.png", 1024, 1536);
    EXPECT_EQ(sub, QStringLiteral("menu.png · 1024 × 1536px"));
    EXPECT_EQ(ViewTexts::windowTitle(sub), QStringLiteral("menu.png · 1024 × 1536px — Velmora"));
    // An empty path with a zero size yields a subtitle that adds nothing, so the title is the bare
    // app name.
    EXPECT_EQ(ViewTexts::windowTitle(ViewTexts::subtitle("", 0, 0)), QStringLiteral("Velmora"));
    // Two spaces separate the label from the shortcut, which uses the given digit.
    EXPECT_EQ(ViewTexts::chipHelp("도움말", 8), QStringLiteral("도움말  (Ctrl+8)"));
}

TEST(OpenSourceItem, LicenceTextComesFromTheBundleOrSaysItIsMissing) {
    QTemporaryDir bundle;
    ASSERT_TRUE(QDir(bundle.path()).mkpath("Licenses"));
    QFile file(bundle.filePath("Licenses/Fonts-OFL.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SIL Open Font License 한글");
    file.close();
    // Only Fonts-OFL exists under this root, so the last row reads it and the first row falls back
    // to the not-found message.
    Bundle::setRootOverride(bundle.path());
    const auto& all = OpenSourceItem::all();
    EXPECT_EQ(all.last().file, QStringLiteral("Fonts-OFL"));
    EXPECT_EQ(all.last().text(), QStringLiteral("SIL Open Font License 한글"));
    EXPECT_EQ(all.first().text(), QStringLiteral("라이선스 파일을 찾을 수 없어요."));
    Bundle::setRootOverride(std::nullopt);
}

TEST(OpenSourceItem, EveryRowHasItsLicenceInTheBuiltBundle) {
    // VELMORA_BUNDLE_DIR points at the bundle the build produced, so each listed row must have a
    // matching file there.
    Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR));
    for (const OpenSourceItem& item : OpenSourceItem::all()) {
        SCOPED_TRACE(item.file.toStdString());
        EXPECT_TRUE(Bundle::resourceFile("Licenses", item.file + ".txt").has_value());
        EXPECT_FALSE(item.name.isEmpty());
        EXPECT_FALSE(item.license.isEmpty());
    }
    Bundle::setRootOverride(std::nullopt);
}

TEST(OpenSourceItem, VersionTextWritesMissingValuesAsDash) {
    EXPECT_EQ(versionText("0.1.0", "abc1234"), QStringLiteral("버전 0.1.0 (abc1234)"));
    // Empty version and commit values are each written as a dash.
    EXPECT_EQ(versionText("", ""), QStringLiteral("버전 - (-)"));
}
