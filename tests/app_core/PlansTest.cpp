/*
 * Covers the print and upscale planning: the preset catalogue, purposes and their texts, option
 * raw values, and PrintPlan sizing and resolution. It also covers UpscalePlan pixel limits and
 * Limits::largestPrint. The preset helper looks up catalogue entries by id, and the later tests
 * feed them to Purpose::print, PrintPlan::make and the comparisons. PrintPlan::make takes a
 * preset, the source pixel size, bleed, fit mode and landscape. The expected values are traced by
 * hand from the millimetre sizes and dpi.
 */
#include "Velmora/Basics/Limits.h"
#include "Velmora/Basics/Options.h"
#include "Velmora/Basics/PrintPlan.h"
#include "Velmora/Basics/Purpose.h"
#include "Velmora/Basics/UpscalePlan.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Linear search by id. An unknown id throws, so a typo fails the test instead of returning a bogus
// preset.
const PrintPreset& preset(const char* id) {
    for (const PrintPreset& p : PrintPreset::all())
        if (p.id == QString::fromUtf8(id)) return p;
    throw std::runtime_error("no preset");
}

TEST(PrintPresetTest, CatalogueRowsInOrder) {
    struct Row {
        const char* id;
        const char* name;
        double w, h, dpi;
    };
    const Row rows[] = {
        {"A4", "A4 (210×297mm)", 210, 297, 300},       {"A3", "A3 (297×420mm)", 297, 420, 300},
        {"A2", "A2 (420×594mm)", 420, 594, 300},       {"A1", "A1 (594×841mm)", 594, 841, 150},
        {"배너", "배너 (600×1800mm)", 600, 1800, 120},
    };
    const QList<PrintPreset>& all = PrintPreset::all();
    ASSERT_EQ(all.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(all[i].id, QString::fromUtf8(rows[i].id));
        EXPECT_EQ(all[i].name, QString::fromUtf8(rows[i].name));
        EXPECT_EQ(all[i].widthMM, rows[i].w);
        EXPECT_EQ(all[i].heightMM, rows[i].h);
        EXPECT_EQ(all[i].dpi, rows[i].dpi);
    }
    // Building a QSet needs hashing and equality for PrintPreset. An equal size proves no two
    // catalogue entries compare equal.
    EXPECT_EQ(QSet<PrintPreset>(all.begin(), all.end()).size(), all.size());
}

// Ids and titles embed the preset id. The print help repeats the preset name and dpi, so each text
// follows its preset.
TEST(PurposeTest, IdsTitlesAndHelp) {
    struct Row {
        Purpose purpose;
        const char* id;
        const char* title;
        const char* help;
    };
    const Row rows[] = {
        {Purpose::print(preset("A4")), "print-A4", "A4 인쇄용 만들기",
         "A4 (210×297mm) 인쇄용 · 300dpi. 필요하면 AI 업스케일을 자동으로 해요."},
        {Purpose::print(preset("배너")), "print-배너", "배너 인쇄용 만들기",
         "배너 (600×1800mm) 인쇄용 · 120dpi. 필요하면 AI 업스케일을 자동으로 해요."},
        {Purpose::enlarge(2), "enlarge-2", "2배로 키우기", "AI로 가로·세로 2배 키워요."},
        {Purpose::enlarge(4), "enlarge-4", "4배로 키우기", "AI로 가로·세로 4배 키워요."},
        {Purpose::cutout(), "cutout", "배경 지우기", "배경을 지워 투명 PNG로 저장해요."},
        {Purpose::vector(), "vector", "SVG로 변환", "로고·아이콘을 벡터(SVG)로 바꿔요. 간판·커팅·스티커용."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.purpose.id(), QString::fromUtf8(row.id));
        EXPECT_EQ(row.purpose.actionTitle(), QString::fromUtf8(row.title));
        EXPECT_EQ(row.purpose.help(), QString::fromUtf8(row.help));
    }
}

TEST(PurposeTest, OfferedListAndEquality) {
    QStringList ids;
    for (const Purpose& p : Purpose::offered()) ids << p.id();
    // The print group comes first, in catalogue order, then the two enlargements, cutout and
    // vector.
    EXPECT_EQ(ids, (QStringList{"print-A4", "print-A3", "print-A2", "print-A1", "print-배너", "enlarge-2", "enlarge-4",
                                "cutout", "vector"}));
    ASSERT_EQ(Purpose::printGroup().size(), 5);
    EXPECT_EQ(Purpose::printGroup()[3].preset(), preset("A1"));

    EXPECT_EQ(Purpose::enlarge(2), Purpose::enlarge(2));
    EXPECT_NE(Purpose::enlarge(2), Purpose::enlarge(4));
    EXPECT_NE(Purpose::print(preset("A4")), Purpose::print(preset("A3")));
    const QList<Purpose>& offered = Purpose::offered();
    EXPECT_EQ(QSet<Purpose>(offered.begin(), offered.end()).size(), offered.size());
}

TEST(OptionsTest, RawValuesTitlesAndUnknownValues) {
    EXPECT_EQ(rawValue(FitMode::fill), "fill");
    EXPECT_EQ(title(FitMode::fill), QString::fromUtf8("꽉 채우기"));
    EXPECT_EQ(title(FitMode::fit), QString::fromUtf8("전체 보이기"));
    EXPECT_EQ(rawValue(PrintFormat::cmykTiff), "cmykTiff");
    EXPECT_EQ(title(PrintFormat::png), QString::fromUtf8("PNG (RGB) · 온라인 인쇄·미리캔버스"));
    EXPECT_EQ(title(PrintFormat::cmykTiff), QString::fromUtf8("CMYK TIFF · 인쇄소 제출용"));
    EXPECT_EQ(title(PrintFormat::cmykJpeg), QString::fromUtf8("CMYK JPEG · 용량 작게"));
    EXPECT_EQ(shortLabel(PrintFormat::cmykJpeg), "CMYK JPEG");
    EXPECT_EQ(title(VectorColor::bw), QString::fromUtf8("흑백"));
    EXPECT_EQ(title(VectorDetail::fine), QString::fromUtf8("세밀"));

    // Every case round-trips through its raw value. Lookup is case-sensitive and has no aliases,
    // so "PNG", "tiff" and the empty string all give nullopt.
    for (PrintFormat f : OptionCases<PrintFormat>::all) EXPECT_EQ(optionFromRawValue<PrintFormat>(rawValue(f)), f);
    for (VectorDetail d : OptionCases<VectorDetail>::all) EXPECT_EQ(optionFromRawValue<VectorDetail>(rawValue(d)), d);
    EXPECT_EQ(optionFromRawValue<PrintFormat>("tiff"), std::nullopt);
    EXPECT_EQ(optionFromRawValue<PrintFormat>("PNG"), std::nullopt);
    EXPECT_EQ(optionFromRawValue<FitMode>(""), std::nullopt);
}

TEST(PrintPlanTest, CanvasSizesOfEveryPreset) {
    struct Row {
        const char* id;
        int w, h, bleedW, bleedH;
    };
    const Row rows[] = {
        {"A4", 2480, 3508, 2516, 3543}, {"A3", 3508, 4961, 3543, 4996},   {"A2", 4961, 7016, 4996, 7051},
        {"A1", 3508, 4967, 3526, 4984}, {"배너", 2835, 8504, 2849, 8518},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const PrintPreset& p = preset(row.id);
        const PrintPlan plain = PrintPlan::make(p, 1000, 1000, false, FitMode::fill, false);
        EXPECT_EQ(plain.targetWidth, row.w);
        EXPECT_EQ(plain.targetHeight, row.h);
        EXPECT_EQ(plain.paperWidthMM, p.widthMM);
        const PrintPlan bled = PrintPlan::make(p, 1000, 1000, true, FitMode::fill, false);
        EXPECT_EQ(bled.targetWidth, row.bleedW);
        EXPECT_EQ(bled.targetHeight, row.bleedH);
        EXPECT_EQ(bled.paperWidthMM, p.widthMM + 3);
        EXPECT_EQ(bled.paperHeightMM, p.heightMM + 3);
        EXPECT_TRUE(bled.bleed);
        // Landscape swaps the sheet, never the stored preset.
        const PrintPlan turned = PrintPlan::make(p, 1000, 1000, true, FitMode::fill, true);
        EXPECT_EQ(turned.targetWidth, row.bleedH);
        EXPECT_EQ(turned.targetHeight, row.bleedW);
        EXPECT_EQ(turned.paperWidthMM, p.heightMM + 3);
        EXPECT_EQ(turned.preset, p);
    }
}

// The scale is target / source, taking the larger ratio for fill and the smaller for fit. Up to
// 1.02 no upscale is needed, and the dpi drops to dpi / scale. Beyond that, the dpi is 300 while
// the scale is at most 4. Otherwise it is 4 × 300 / scale: for a 300 px source, 2516/300 = 8.39,
// so about 143 dpi.
TEST(PrintPlanTest, ScaleUpscaleAndEffectiveResolution) {
    struct Row {
        const char* what;
        int w, h;
        bool bleed;
        FitMode fit;
        bool needsUpscale;
        double effectiveDPI;
        bool isShort;
    };
    const Row rows[] = {
        {"exact A4 pixels, bleed stretches 1.45 %", 2480, 3508, true, FitMode::fill, false, 300 / (2516.0 / 2480),
         false},
        {"needs 2.5x, upscaler covers it", 1000, 1414, true, FitMode::fill, true, 300, false},
        {"far too small", 300, 424, true, FitMode::fill, true, 1200 / (2516.0 / 300), true},
        {"larger than needed is capped", 5000, 7000, true, FitMode::fill, false, 300, false},
        {"just within the tolerance", 2467, 3474, true, FitMode::fill, false, 300 / (2516.0 / 2467), false},
        {"just beyond the tolerance", 2466, 3474, true, FitMode::fill, true, 300, false},
        {"fill covers the long side", 200, 100, false, FitMode::fill, true, 1200 / 35.08, true},
        {"fit fits the short side", 200, 100, false, FitMode::fit, true, 1200 / 12.4, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const PrintPlan plan = PrintPlan::make(preset("A4"), row.w, row.h, row.bleed, row.fit, false);
        EXPECT_EQ(plan.needsUpscale, row.needsUpscale);
        EXPECT_NEAR(plan.effectiveDPI, row.effectiveDPI, 1e-9);
        EXPECT_EQ(plan.isShort(), row.isShort);
    }
}

// The tolerance bound is inclusive. One inch at 51 dpi is 51 px, and 51/50 = 1.02 exactly. With 49
// px, fill uses 51/49 ≈ 1.041, which exceeds it.
TEST(PrintPlanTest, ScaleOfExactlyTheToleranceNeedsNoUpscale) {
    // 51 px from a 50 px source: a scale of exactly 1.02.
    const PrintPreset inch{"T", "T", 25.4, 25.4, 51};
    const PrintPlan plan = PrintPlan::make(inch, 50, 50, false, FitMode::fill, false);
    EXPECT_EQ(plan.targetWidth, 51);
    EXPECT_FALSE(plan.needsUpscale);
    EXPECT_TRUE(PrintPlan::make(inch, 49, 50, false, FitMode::fill, false).needsUpscale);
}

TEST(PrintPlanTest, StatusTexts) {
    const PrintPlan ok = PrintPlan::make(preset("A4"), 2480, 3508, true, FitMode::fill, false);
    EXPECT_EQ(ok.status(), QString::fromUtf8("2516 × 3543px · 300dpi · 업스케일 필요 없음"));
    // A1 from 1000 px needs 4967/1000 ≈ 4.97 × scale, so the status names the AI upscale.
    const PrintPlan up = PrintPlan::make(preset("A1"), 1000, 1000, false, FitMode::fill, false);
    EXPECT_EQ(up.status(), QString::fromUtf8("3508 × 4967px · 150dpi · AI 업스케일 포함"));
    const PrintPlan small = PrintPlan::make(preset("A4"), 300, 424, true, FitMode::fill, false);
    // The warning rounds 143.08 to 143.
    EXPECT_EQ(small.shortWarning(), QString::fromUtf8("원본이 작아 약 143dpi로 나와요. 한 단계 작은 크기를 권장해요."));
}

// A zero-sized source yields 0 dpi and a short result rather than a scale from dividing by zero.
TEST(PrintPlanTest, SourceWithoutPixelsNeedsUpscaleAndReachesNothing) {
    const PrintPlan plan = PrintPlan::make(preset("A4"), 0, 0, true, FitMode::fit, false);
    EXPECT_TRUE(plan.needsUpscale);
    EXPECT_EQ(plan.effectiveDPI, 0);
    EXPECT_TRUE(plan.isShort());
}

// Output is width and height times the factor, and it is allowed while the pixel count stays at or
// under 120,000,000. 12000 × 10000 hits the limit exactly; one pixel more is refused. The extra
// sentence naming A1 appears for 6000×5000, which largestPrint maps to A1. It does not appear for
// 2000×3000, for which largestPrint finds nothing.
TEST(UpscalePlanTest, PixelLimitAndDescriptions) {
    struct Row {
        qint64 w, h;
        int factor;
        bool allowed;
        const char* description;
    };
    const Row rows[] = {
        {6000, 5000, 2, true, "결과 12000 × 10000px"},
        {120'000'000, 1, 1, true, "결과 120000000 × 1px"},
        {120'000'001, 1, 1, false, "1배는 너무 커요 (120000001 × 1px)."},
        {6000, 5000, 4, false, "4배는 너무 커요 (24000 × 20000px). 이미 A1까지 그대로 인쇄할 수 있어요."},
        {2000, 3000, 8, false, "8배는 너무 커요 (16000 × 24000px)."},
        {800, 600, 4, true, "결과 3200 × 2400px"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        const UpscalePlan plan(row.w, row.h, row.factor);
        EXPECT_EQ(plan.outputWidth, row.w * row.factor);
        EXPECT_EQ(plan.outputHeight, row.h * row.factor);
        EXPECT_EQ(plan.allowed, row.allowed);
        EXPECT_EQ(plan.description, QString::fromUtf8(row.description));
    }
}

// Each side becomes 2^42, so the pixel count would be 2^84. It cannot fit in 64 bits and must be
// refused rather than wrap to a small number.
TEST(UpscalePlanTest, ProductBeyond64BitsIsRefused) {
    const UpscalePlan plan(qint64(1) << 40, qint64(1) << 40, 4);
    EXPECT_FALSE(plan.allowed);
}

// Presets are checked from the banner down. The first whose bleed canvas the source reaches within
// the 2 % tolerance wins, in either orientation. For 3474×3474, A4 needs 3543/3474 ≈ 1.0199, which
// passes.
TEST(LimitsTest, LargestPrintWalksFromTheBanner) {
    struct Row {
        int w, h;
        const char* expected;
    };
    const Row rows[] = {
        {4000, 5000, "A1"},  // A2 needs 4996 × 7051, A1 only 3526 × 4984
        {5000, 4000, "A1"},  // landscape source, landscape sheet
        {2900, 8600, "배너"},  {8600, 2900, "배너"}, {2516, 3543, "A4"}, {2467, 3474, "A4"},  // within 2 %
        {2466, 3474, nullptr},                                                                // just beyond
        {2000, 3000, nullptr}, {3474, 3474, "A4"},   {0, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.w << "x" << row.h);
        const std::optional<PrintPreset> found = Limits::largestPrint(row.w, row.h);
        if (!row.expected)
            EXPECT_EQ(found, std::nullopt);
        else
            EXPECT_EQ(found ? found->id : QString(), QString::fromUtf8(row.expected));
    }
}

}  // namespace
