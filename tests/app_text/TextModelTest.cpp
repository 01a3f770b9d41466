/*
 * Unit tests for the text-layer model. They check the raw values, titles and symbols of the text
 * enums in their case order, and the names of the six fonts. They check how setting a role resets
 * size and font but keeps other styling, how a block seeds a new line, how it summarises its
 * lines, and that equality compares every field exactly. The two helpers give each item and block
 * a fresh random id, and every item built through them starts in the title role.
 */
#include "Velmora/TextLayer/TextBlock.h"
#include "Velmora/TextLayer/TextEnums.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The role is applied through setRole rather than by assigning a field, so the item gets the size
// and font that role sets, as the RoleChange test below shows.
TextItem item(const QString& text, TextRole role = TextRole::title) {
    TextItem i;
    i.id = QUuid::createUuid();
    i.text = text;
    i.setRole(role);
    return i;
}

// Each text becomes one title-role item, in list order; an empty list yields a block with no
// items, which the Summary test uses for its empty case.
TextBlock blockOf(std::initializer_list<QString> texts) {
    TextBlock b;
    b.id = QUuid::createUuid();
    for (const QString& t : texts) b.items.append(item(t));
    return b;
}

}  // namespace

TEST(TextEnums, RawValuesTitlesAndOrder) {
    QStringList aligns, alignTitles, alignSymbols;
    // The expected lists fix both the raw strings and the order of allCases, so adding, renaming
    // or reordering a case fails here.
    for (auto a : TextAlign::allCases) {
        aligns << TextAlign(a).rawValue();
        alignTitles << TextAlign(a).displayTitle();
        alignSymbols << TextAlign(a).symbol();
    }
    EXPECT_EQ(aligns, (QStringList{"leading", "center", "trailing"}));
    EXPECT_EQ(alignTitles, (QStringList{"왼쪽", "가운데", "오른쪽"}));
    EXPECT_EQ(alignSymbols, (QStringList{"text.alignleft", "text.aligncenter", "text.alignright"}));

    QStringList roles, roleTitles;
    for (auto r : TextRole::allCases) {
        roles << TextRole(r).rawValue();
        roleTitles << TextRole(r).displayTitle();
    }
    EXPECT_EQ(roles, (QStringList{"title", "subtitle", "price", "body"}));
    EXPECT_EQ(roleTitles, (QStringList{"제목", "부제", "가격", "본문"}));

    QStringList effects, effectTitles;
    for (auto e : TextEffect::allCases) {
        effects << TextEffect(e).rawValue();
        effectTitles << TextEffect(e).displayTitle();
    }
    EXPECT_EQ(effects, (QStringList{"shadow", "outline", "plain"}));
    EXPECT_EQ(effectTitles, (QStringList{"그림자", "외곽선", "없음"}));

    QStringList labels, helps, symbols;
    for (auto a : AlignAction::allCases) {
        labels << AlignAction(a).shortLabel();
        helps << AlignAction(a).helpText();
        symbols << AlignAction(a).symbol();
    }
    EXPECT_EQ(labels, (QStringList{"왼쪽", "가운데", "오른쪽", "간격 같게", "용지 가운데"}));
    EXPECT_EQ(helps, (QStringList{"왼쪽 맞춤 (시작선 맞추기)", "가운데 맞춤", "오른쪽 맞춤 (끝선 맞추기)",
                                  "세로 간격 같게", "용지 가운데로"}));
    EXPECT_EQ(symbols, (QStringList{"align.horizontal.left", "align.horizontal.center", "align.horizontal.right",
                                    "distribute.vertical.center", "rectangle.center.inset.filled"}));

    // Building a set from allCases checks that no role repeats: four cases go in and four distinct
    // roles come out.
    const QSet<TextRole> roleSet(TextRole::allCases.begin(), TextRole::allCases.end());
    EXPECT_EQ(roleSet.size(), 4);
    EXPECT_TRUE(roleSet.contains(TextRole::price));

    // fromRawValue yields something testable as a boolean, false for an unknown string such as
    // glow.
    EXPECT_EQ(TextEffect::fromRawValue("outline"), TextEffect(TextEffect::outline));
    EXPECT_FALSE(TextEffect::fromRawValue("glow"));
    EXPECT_FALSE(TextRole::fromRawValue("Title"));  // raw values are case-sensitive
}

TEST(AppFontCatalogue, NamesOfTheSixFonts) {
    struct Row {
        AppFont font;
        const char* raw;
        const char* title;
        const char* postScript;
        const char* file;
    };
    // The PostScript name and the file name agree for the first three fonts but differ for the
    // last three, so both columns are kept and checked separately.
    const Row rows[] = {
        {AppFont::blackHan, "blackHan", "블랙한산스 (굵은 제목)", "BlackHanSans-Regular", "BlackHanSans-Regular"},
        {AppFont::doHyeon, "doHyeon", "도현 (간판체)", "DoHyeon-Regular", "DoHyeon-Regular"},
        {AppFont::jua, "jua", "주아 (동글동글)", "Jua-Regular", "Jua-Regular"},
        {AppFont::nanumGothic, "nanumGothic", "나눔고딕 (깔끔)", "NanumGothicExtraBold", "NanumGothic-ExtraBold"},
        {AppFont::nanumMyeongjo, "nanumMyeongjo", "나눔명조 (고급)", "NanumMyeongjoBold", "NanumMyeongjo-Bold"},
        {AppFont::nanumPen, "nanumPen", "나눔손글씨 펜", "NanumPen-Regular", "NanumPenScript-Regular"},
    };
    QStringList files;
    for (const Row& row : rows) {
        // SCOPED_TRACE tags any failure with the raw name of the row being checked.
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(row.font.rawValue(), row.raw);
        EXPECT_EQ(row.font.displayTitle(), QString::fromUtf8(row.title));
        EXPECT_EQ(row.font.postScriptName(), row.postScript);
        EXPECT_EQ(row.font.fileName(), row.file);
        EXPECT_EQ(AppFont::fromRawValue(row.raw), row.font);
        files << row.file;
    }
    // fileNames must equal the file column in table order, with no extra entries.
    EXPECT_EQ(AppFont::fileNames(), files);
}

TEST(TextItem, RoleChangeTakesSizeAndFontAndKeepsTheRest) {
    TextItem line = item("아메리카노");
    line.color = RGBA{1, 0, 0, 1};
    line.effect = TextEffect::outline;
    line.font = AppFont::jua;

    // Worked example: a title line turned into a price takes relSize 0.8 and blackHan in place of
    // jua, while its text, red colour and outline effect stay.
    line.setRole(TextRole::price);
    EXPECT_EQ(line.relSize, 0.8);
    EXPECT_EQ(line.font, AppFont::blackHan);
    EXPECT_EQ(line.text, "아메리카노");
    EXPECT_EQ(line.color, (RGBA{1, 0, 0, 1}));
    EXPECT_EQ(line.effect, TextEffect::outline);

    // Body and subtitle share nanumGothic and differ only in size, 0.34 against 0.42.
    line.setRole(TextRole::body);
    EXPECT_EQ(line.relSize, 0.34);
    EXPECT_EQ(line.font, AppFont::nanumGothic);

    line.setRole(TextRole::subtitle);
    EXPECT_EQ(line.relSize, 0.42);
    EXPECT_EQ(line.font, AppFont::nanumGothic);
}

TEST(TextBlock, NewLineStartsFromRoleAndFirstLine) {
    TextBlock empty;
    // On a block with no lines, the new line gets placeholder text, white colour, the shadow
    // effect and the title size 1.0.
    const TextItem first = empty.newItem(TextRole::title);
    EXPECT_EQ(first.text, "새 문구");
    EXPECT_EQ(first.color, RGBA::white());
    EXPECT_EQ(first.effect, TextEffect::shadow);
    EXPECT_EQ(first.relSize, 1.0);
    EXPECT_FALSE(first.id.isNull());

    TextBlock red = empty;
    TextItem redLine = first;
    redLine.color = RGBA{1, 0, 0, 1};
    redLine.effect = TextEffect::outline;
    // With one red, outlined line in the block, the new line copies that line's colour and effect,
    // while its text, size and font come from the price role.
    red.items = {redLine};
    const TextItem price = red.newItem(TextRole::price);
    EXPECT_EQ(price.text, "0,000원");
    EXPECT_EQ(price.color, (RGBA{1, 0, 0, 1}));
    EXPECT_EQ(price.effect, TextEffect::outline);
    EXPECT_EQ(price.relSize, 0.8);
    EXPECT_EQ(price.font, AppFont::blackHan);
    EXPECT_NE(price.id, first.id);
}

TEST(TextBlock, Summary) {
    const struct {
        const char* name;
        TextBlock block;
        const char* summary;
    } cases[] = {
        {"no items", blockOf({}), "(빈 문구)"},
        {"only blanks", blockOf({"  ", "\n \n", "\t"}), "(빈 문구)"},
        {"line break becomes a space", blockOf({"아메리카노\n(ICE)", "4,500원"}), "아메리카노 (ICE) · 4,500원"},
        {"surrounding spaces kept", blockOf({" 라떼 ", "", "5,000원"}), " 라떼  · 5,000원"},
        {"blank items left out", blockOf({"\n", "커피", "  "}), "커피"},
    };
    // Blank items are dropped, a newline inside an item becomes a space, and the rest are joined
    // with a middle dot; spaces around an item stay, so " 라떼 " joins with two spaces before the
    // dot.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.block.summary(), QString::fromUtf8(c.summary));
    }
}

TEST(TextBlock, EqualityComparesEveryFieldExactly) {
    TextBlock a = blockOf({"가"});
    TextBlock b = a;
    EXPECT_EQ(a, b);
    b.position.setX(a.position.x() + 1e-13);  // below QPointF's fuzzy tolerance
    EXPECT_NE(a, b);
    // b is reset from a before each change, so exactly one field differs at a time.
    b = a;
    b.items[0].color.a = 0.5;
    EXPECT_NE(a, b);
    b = a;
    b.gap = 0.3;
    EXPECT_NE(a, b);
}
