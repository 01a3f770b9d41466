/*
 * Tests write_profile by reading big-endian ICC fields straight out of the written bytes and by
 * parsing the output again. be32 and be16 read fields, tag_table decodes the tag directory that
 * follows the 128-byte header, tag finds one entry by signature, and type_of reads the type
 * signature that starts a tag's data. gray_profile and lut16 build small inputs. The tests cover
 * the header, class and space signatures, the mluc description, the curve encodings, dropped LUT
 * shapes, shared tag data, lut8/lut16 table lengths and a full round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "cms/profile.h"
#include "cms/write.h"

namespace cms {
namespace {

// ICC stores numbers big-endian, so the first byte is the most significant. For example, bytes 00
// 00 01 2C read as 300.
uint32_t be32(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
// b[at] is promoted to int before the shift, so the high byte is not lost before the narrowing to
// uint16_t.
uint16_t be16(const std::vector<uint8_t>& b, std::size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

// One row of the tag directory: a four-character signature, the data offset from the start of the
// profile, and the data size in bytes.
struct TagEntry {
    std::string signature;
    uint32_t offset, size;
};

// The tag count sits at byte 128, right after the header. Each entry that follows takes 12 bytes:
// signature, offset, size. Entry 2, for example, starts at 132 + 24 = 156.
std::vector<TagEntry> tag_table(const std::vector<uint8_t>& b) {
    std::vector<TagEntry> tags;
    for (uint32_t i = 0; i < be32(b, 128); ++i) {
        const std::size_t at = 132 + 12 * i;
        tags.push_back({std::string(reinterpret_cast<const char*>(&b[at]), 4), be32(b, at + 4), be32(b, at + 8)});
    }
    return tags;
}

// Returns the first match. A missing signature is recorded as a non-fatal failure and returns a
// placeholder with offset 0, so the test keeps running, reading header bytes.
TagEntry tag(const std::vector<TagEntry>& tags, const std::string& sig) {
    for (const TagEntry& t : tags)
        if (t.signature == sig) return t;
    ADD_FAILURE() << "no tag " << sig;
    return {"none", 0, 0};
}

// The first four bytes of a tag's data name its type, for example "curv" or "mluc".
std::string type_of(const std::vector<uint8_t>& b, const TagEntry& t) {
    return std::string(reinterpret_cast<const char*>(&b[t.offset]), 4);
}

// Intent 3 here is what the header test expects at byte 64. The version set here is ignored by the
// writer.
Profile gray_profile(Curve curve) {
    Profile p;
    p.version_major = 2;  // the writer always writes 4.3
    p.profile_class = ProfileClass(ProfileClassKind::Display);
    p.color_space = ColorSpace(ColorSpaceKind::Gray);
    p.rendering_intent = 3;
    p.description = "gray";
    p.copyright = "none";
    p.gray_trc = std::move(curve);
    return p;
}

// Two entries, 0 and 1: a pass-through curve used for every channel of lut16.
Curve unit_table() { return Curve::from_table({0.0f, 1.0f}); }

// Builds the curves, CLUT, curves pipeline that lut8/lut16 hold. Samples cycle as (i % 97) / 96
// within [0, 1], so two calls with the same grid give identical data, which the shared-data test
// relies on.
LutTag lut16(std::vector<uint32_t> grid, uint32_t outputs, LutKind kind = LutKind::Lut16) {
    const std::size_t inputs = grid.size();
    std::vector<float> samples(Clut::required_length(grid, outputs));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = float(i % 97) / 96.0f;
    LutTag t;
    t.kind = kind;
    t.input_channels = uint8_t(inputs);
    t.output_channels = uint8_t(outputs);
    t.stages.push_back(Stage::make_curves(std::vector<Curve>(inputs, unit_table())));
    t.stages.push_back(Stage::make_clut(Clut(std::move(grid), outputs, std::move(samples))));
    t.stages.push_back(Stage::make_curves(std::vector<Curve>(outputs, unit_table())));
    return t;
}

// Byte 0 holds the total size, which must match the buffer length and be a multiple of 4. The
// class, space and PCS at 12, 16 and 20 come from the profile. Byte 64 holds the rendering intent.
// Everything else listed is fixed, including the zero ranges 40–63 and 80–127.
TEST(WriteProfile, HeaderIsFixedExceptForClassSpacePcsAndIntent) {
    const std::vector<uint8_t> b = write_profile(gray_profile(Curve::gamma_curve(2.2)));
    ASSERT_GE(b.size(), 132u);
    EXPECT_EQ(be32(b, 0), b.size());
    EXPECT_EQ(b.size() % 4, 0u);
    EXPECT_EQ(be32(b, 4), 0u);
    EXPECT_EQ(be32(b, 8), 0x04300000u);
    EXPECT_EQ(be32(b, 12), sig4("mntr"));
    EXPECT_EQ(be32(b, 16), sig4("GRAY"));
    EXPECT_EQ(be32(b, 20), sig4("XYZ "));
    const uint16_t date[] = {2026, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(be16(b, 24 + 2 * i), date[i]);
    EXPECT_EQ(be32(b, 36), sig4("acsp"));
    for (std::size_t i = 40; i < 64; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(be32(b, 64), 3u);
    EXPECT_EQ(be32(b, 68), 63190u);
    EXPECT_EQ(be32(b, 72), 65536u);
    EXPECT_EQ(be32(b, 76), 54061u);
    for (std::size_t i = 80; i < 128; ++i) EXPECT_EQ(b[i], 0) << i;
}

// A Color space of n channels writes n as one hex digit before "CLR", so 10 gives "ACLR". Unknown
// kinds write their raw signature, and pcs_is_lab picks "Lab " over "XYZ ".
TEST(WriteProfile, SignaturesOfSpacesAndClasses) {
    struct Case {
        ColorSpace space;
        ProfileClass cls;
        bool lab;
        const char* space_sig;
        const char* class_sig;
        const char* pcs_sig;
    };
    const Case cases[] = {
        {ColorSpace(ColorSpaceKind::Color, 10), ProfileClass(ProfileClassKind::Output), true, "ACLR", "prtr", "Lab "},
        {ColorSpace(ColorSpaceKind::Color, 2), ProfileClass(ProfileClassKind::Input), false, "2CLR", "scnr", "XYZ "},
        {ColorSpace(ColorSpaceKind::Unknown, sig4("abcd")), ProfileClass(ProfileClassKind::Unknown, sig4("wxyz")), true,
         "abcd", "wxyz", "Lab "},
    };
    for (const Case& c : cases) {
        Profile p;
        p.color_space = c.space;
        p.profile_class = c.cls;
        p.pcs_is_lab = c.lab;
        const auto b = write_profile(p);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[16]), 4), c.space_sig);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[12]), 4), c.class_sig);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[20]), 4), c.pcs_sig);
    }
}

// An mluc element has a 16-byte header (type, reserved, record count, record size), one 12-byte
// record and the text in UTF-16. For 56 ASCII characters that is 28 + 112 = 140 bytes. The text
// offset of 28 counts from the tag start.
TEST(WriteProfile, DescriptionElementSize) {
    for (std::size_t length : {56u, 76u, 0u}) {
        Profile p = gray_profile(Curve::identity());
        p.description = std::string(length, 'x');
        const auto b = write_profile(p);
        const auto tags = tag_table(b);
        const TagEntry desc = tag(tags, "desc");
        EXPECT_EQ(desc.size, 28 + 2 * length);
        EXPECT_EQ(type_of(b, desc), "mluc");
        EXPECT_EQ(be32(b, desc.offset + 8), 1u);    // one record
        EXPECT_EQ(be32(b, desc.offset + 12), 12u);  // of 12 bytes
        EXPECT_EQ(be16(b, desc.offset + 16), ('e' << 8) | 'n');
        EXPECT_EQ(be16(b, desc.offset + 18), ('U' << 8) | 'S');
        EXPECT_EQ(be32(b, desc.offset + 20), 2 * length);
        EXPECT_EQ(be32(b, desc.offset + 24), 28u);
    }
}

// An identity curve is a curv with count 0 (12 bytes). A para is a 12-byte header plus 4 bytes per
// parameter: 1, 3, 4, 5 and 7 parameters for types 0–4. A 3-entry table is 12 + 3 · 2 = 18 bytes,
// yet every offset must still be 4-aligned.
TEST(WriteProfile, CurveElements) {
    struct Case {
        const char* name;
        Curve curve;
        const char* type;
        uint32_t size;
    };
    const Case cases[] = {
        {"identity", Curve::identity(), "curv", 12},
        {"gamma", Curve::gamma_curve(2.2), "para", 16},
        {"type 0", Curve::parametric(0, {1.8, 0, 0, 0, 0, 0, 0}), "para", 16},
        {"type 1", Curve::parametric(1, {2.0, 1.0, 0.5, 0, 0, 0, 0}), "para", 24},
        {"type 2", Curve::parametric(2, {2.0, 1.0, 0.5, 0.1, 0, 0, 0}), "para", 28},
        {"type 3", Curve::parametric(3, {2.4, 0.9, 0.1, 0.08, 0.04, 0, 0}), "para", 32},
        {"type 4", Curve::parametric(4, {2.4, 0.9, 0.1, 0.08, 0.04, 0.01, 0.02}), "para", 40},
        {"table", Curve::from_table({0.0f, 0.25f, 1.0f}), "curv", 18},
    };
    for (const Case& c : cases) {
        const auto b = write_profile(gray_profile(c.curve));
        const TagEntry k = tag(tag_table(b), "kTRC");
        EXPECT_EQ(type_of(b, k), c.type) << c.name;
        EXPECT_EQ(k.size, c.size) << c.name;
        EXPECT_EQ(k.offset % 4, 0u) << c.name;
    }
    const auto gamma = write_profile(gray_profile(Curve::gamma_curve(2.2)));
    const TagEntry k = tag(tag_table(gamma), "kTRC");
    // In a para the function type is a 16-bit field at +8, and the first s15Fixed16 parameter
    // follows at +12.
    EXPECT_EQ(be16(gamma, k.offset + 8), 0u);
    EXPECT_EQ(be32(gamma, k.offset + 12), 144179u);  // round(2.2 × 65536)
}

// Samples are clamped to [0, 1], scaled by 65535 and rounded, and NaN becomes 0. So 0.5 gives
// 32767.5, which rounds to 32768, and 3.2 / 65535 gives 3. The count at +8 is 5.
TEST(WriteProfile, TableSamplesAreClampedAndRounded) {
    const auto b = write_profile(gray_profile(Curve::from_table({-0.5f, 0.5f, 1.5f, NAN, 3.2f / 65535.0f})));
    const TagEntry k = tag(tag_table(b), "kTRC");
    EXPECT_EQ(be32(b, k.offset + 8), 5u);
    const uint16_t expected[] = {0, 32768, 65535, 0, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(be16(b, k.offset + 12 + 2 * i), expected[i]) << i;
}

TEST(WriteProfile, SingleSampleTableStaysATable) {
    // One stored entry would read back as a gamma exponent.
    const auto b = write_profile(gray_profile(Curve::from_table({0.25f})));
    const auto parsed = parse_profile(b);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    ASSERT_TRUE(parsed->gray_trc);
    // Parsed back, the curve must be the constant 0.25 across the input range.
    for (double x : {0.0, 0.5, 1.0}) EXPECT_NEAR(parsed->gray_trc->eval(x), 0.25, 1e-4);
}

// Both tags hold only three identity curves: a 32-byte header plus 3 × 12-byte curv elements. At
// +12 the B-curve offset is 32, and the four other element offsets (+16 to +28) are 0 because
// those elements are absent. The data differs only in its type signature, so the two tags cannot
// share storage; the memcmp checks everything after it.
TEST(WriteProfile, LabIdentityLayout) {
    Profile p;
    p.profile_class = ProfileClass(ProfileClassKind::ColorSpace);
    p.color_space = ColorSpace(ColorSpaceKind::Lab);
    p.pcs_is_lab = true;
    LutTag id;
    id.input_channels = id.output_channels = 3;
    id.stages.push_back(Stage::make_curves(std::vector<Curve>(3, Curve::identity())));
    p.a_to_b[0] = id;
    p.b_to_a[0] = id;
    const auto b = write_profile(p);
    const auto tags = tag_table(b);
    ASSERT_EQ(tags.size(), 5u);
    const char* order[] = {"desc", "cprt", "wtpt", "A2B0", "B2A0"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tags[i].signature, order[i]);
    EXPECT_NE(tags[3].offset, tags[4].offset);
    for (const TagEntry* t : {&tags[3], &tags[4]}) {
        EXPECT_EQ(t->size, 32u + 3 * 12);
        EXPECT_EQ(be32(b, t->offset + 12), 32u);
        for (int slot = 1; slot < 5; ++slot) EXPECT_EQ(be32(b, t->offset + 12 + 4 * slot), 0u);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(be32(b, t->offset + 32 + 12 * c), sig4("curv"));
            EXPECT_EQ(be32(b, t->offset + 40 + 12 * c), 0u);
        }
    }
    EXPECT_EQ(type_of(b, tags[3]), "mAB ");
    EXPECT_EQ(type_of(b, tags[4]), "mBA ");
    EXPECT_EQ(std::memcmp(&b[tags[3].offset + 4], &b[tags[4].offset + 4], tags[3].size - 4), 0);
}

TEST(WriteProfile, LutShapesThatCannotBeWrittenAreLeftOut) {
    Profile p;
    p.profile_class = ProfileClass(ProfileClassKind::Output);
    p.color_space = ColorSpace(ColorSpaceKind::Rgb);
    p.pcs_is_lab = true;
    // a_to_b[0] has unequal grid counts, a_to_b[1] has no input curves, and a_to_b[2] ends with a
    // Clamp stage. All three are dropped, so only desc, cprt, wtpt and B2A0 remain.
    p.a_to_b[0] = lut16({17, 17, 9}, 3);  // lut16 needs one grid count for all axes
    LutTag clut_only = lut16({5, 5, 5}, 3);
    clut_only.stages.erase(clut_only.stages.begin());
    p.a_to_b[1] = clut_only;
    LutTag ab_gap = lut16({5, 5, 5}, 3, LutKind::LutAB);
    ab_gap.stages.push_back(Stage::make(StageKind::Clamp));
    p.a_to_b[2] = ab_gap;
    p.b_to_a[0] = lut16({5, 5, 5}, 3);
    const auto tags = tag_table(write_profile(p));
    ASSERT_EQ(tags.size(), 4u);
    EXPECT_EQ(tags[3].signature, "B2A0");
}

// desc and cprt hold the same text, and A2B0 and A2B1 are identical lut16 tables, so each pair
// shares one offset. A2B2 has a 4-point grid and gets its own. The first data block starts right
// after the six-entry directory, at 132 + 72 = 204.
TEST(WriteProfile, IdenticalTagDataIsStoredOnce) {
    Profile p;
    p.profile_class = ProfileClass(ProfileClassKind::Output);
    p.color_space = ColorSpace(ColorSpaceKind::Rgb);
    p.pcs_is_lab = true;
    p.description = p.copyright = "same";
    p.a_to_b = {lut16({3, 3, 3}, 3), lut16({3, 3, 3}, 3), lut16({4, 4, 4}, 3)};
    const auto b = write_profile(p);
    const auto tags = tag_table(b);
    ASSERT_EQ(tags.size(), 6u);
    EXPECT_EQ(tags[0].offset, tags[1].offset);  // desc and cprt hold the same text
    EXPECT_EQ(tags[3].offset, tags[4].offset);
    EXPECT_NE(tags[4].offset, tags[5].offset);
    EXPECT_EQ(tags[0].offset, 132u + 12 * 6);
    // Data blocks follow each other on 4-byte boundaries, nothing in between.
    uint32_t end = tags[0].offset;
    for (const TagEntry& t : tags) {
        // Tags whose offset lies before the running end reuse earlier data and are skipped. Each
        // new block must start at the previous end padded to 4 bytes; a size of 30, for example,
        // ends 32 bytes on.
        if (t.offset < end) continue;
        EXPECT_EQ(t.offset, end) << t.signature;
        end = t.offset + (t.size + 3) / 4 * 4;
    }
    EXPECT_EQ(end, b.size());
}

// lut16 uses one table length for all inputs and one for all outputs. The inputs take 1024 from
// the gamma curve, and the 5000-entry output table is cut to 4096. Size: a 52-byte header, 3 ×
// 1024 × 2 bytes of input tables, 2³ nodes × 3 outputs × 2 bytes, and 3 × 4096 × 2 bytes of output
// tables.
TEST(WriteProfile, Lut16TableLengthsFollowTheCurves) {
    Profile p;
    p.profile_class = ProfileClass(ProfileClassKind::Output);
    p.color_space = ColorSpace(ColorSpaceKind::Rgb);
    p.pcs_is_lab = true;
    LutTag t = lut16({2, 2, 2}, 3);
    t.stages[0].curves = {Curve::from_table(std::vector<float>(300, 0.5f)), Curve::identity(), Curve::gamma_curve(2.0)};
    t.stages[2].curves = {Curve::identity(), Curve::identity(), Curve::from_table(std::vector<float>(5000, 0.5f))};
    p.a_to_b[0] = t;
    LutTag narrow = lut16({2, 2, 2}, 3, LutKind::Lut8);
    p.a_to_b[1] = narrow;
    const auto b = write_profile(p);
    const auto tags = tag_table(b);
    const TagEntry a0 = tag(tags, "A2B0");
    EXPECT_EQ(type_of(b, a0), "mft2");
    // The input and output table lengths sit at +48 and +50.
    EXPECT_EQ(be16(b, a0.offset + 48), 1024u);  // the gamma curve's natural length
    EXPECT_EQ(be16(b, a0.offset + 50), 4096u);  // capped
    EXPECT_EQ(a0.size, 52u + 3 * 1024 * 2 + 8 * 3 * 2 + 3 * 4096 * 2);
    const TagEntry a1 = tag(tags, "A2B1");
    EXPECT_EQ(type_of(b, a1), "mft1");
    // lut8 has a 48-byte header, fixed 256-entry tables and one byte per value.
    EXPECT_EQ(a1.size, 48u + 3 * 256 + 8 * 3 + 3 * 256);

    const auto parsed = parse_profile(b);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const auto& curves = parsed->a_to_b[0]->stages[0].curves;
    // After sampling into the table, gamma 2 at 0.5 gives 0.25, and identity at 0.3 gives 0.3.
    EXPECT_NEAR(curves[2].eval(0.5), 0.25, 1e-4);  // gamma 2 sampled into the table
    EXPECT_NEAR(curves[1].eval(0.3), 0.3, 1e-4);
}

TEST(WriteProfile, RoundTripKeepsTextsWhiteCurvesAndLuts) {
    Profile p;
    p.profile_class = ProfileClass(ProfileClassKind::Output);
    p.color_space = ColorSpace(ColorSpaceKind::Rgb);
    p.pcs_is_lab = false;
    // Hangul and an emoji, which needs a surrogate pair in UTF-16, test the encoding of non-ASCII
    // text.
    p.description = "인쇄용 프로파일 → 😀";
    p.copyright = "free";
    p.media_white = {0.95, 1.0, 1.09};
    p.black_point = Xyz{0.01, 0.011, 0.009};
    p.chromatic_adaptation = Matrix3{1.04, 0.02, -0.05, 0.03, 0.99, -0.01, -0.01, 0.01, 0.75};
    p.colorants = Matrix3{0.43, 0.38, 0.14, 0.22, 0.71, 0.06, 0.01, 0.09, 0.71};
    const Curve srgb = Curve::parametric(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0, 0});
    p.rgb_trc = std::array<Curve, 3>{srgb, Curve::gamma_curve(1.8), Curve::from_table({0.0f, 0.1f, 0.7f, 1.0f})};

    // lutAtoB with every element: A curves, CLUT of unequal grid counts, M curves, matrix, B curves.
    LutTag ab;
    ab.input_channels = ab.output_channels = 3;
    ab.stages.push_back(Stage::make_curves({Curve::gamma_curve(1.2), Curve::identity(), unit_table()}));
    // lutAtoB allows a different grid count on each axis, here 2, 3 and 4, unlike lut16. Samples
    // are i / n, all in [0, 1).
    std::vector<float> samples(Clut::required_length(std::vector<uint32_t>{2, 3, 4}, 3));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = float(i) / float(samples.size());
    ab.stages.push_back(Stage::make_clut(Clut({2, 3, 4}, 3, samples)));
    ab.stages.push_back(Stage::make_curves(std::vector<Curve>(3, Curve::gamma_curve(0.9))));
    ab.stages.push_back(Stage::make_matrix(3, 3, {0.5, 0.1, 0.0, 0.0, 1.0, 0.2, 0.3, 0.0, 0.7}, {0.01, -0.02, 0.03}));
    ab.stages.push_back(Stage::make_curves(std::vector<Curve>(3, Curve::identity())));
    p.a_to_b[0] = ab;
    // lutBtoA in its own order: B curves, matrix, M curves, CLUT, A curves.
    LutTag ba;
    ba.input_channels = ba.output_channels = 3;
    // The same stages in reverse, matching the lutBtoA element order.
    ba.stages = {ab.stages[4], ab.stages[3], ab.stages[2], ab.stages[1], ab.stages[0]};
    p.b_to_a[0] = ba;
    p.b_to_a[1] = lut16({9, 9, 9}, 3);
    // The matrix offsets are 0 because lut16's matrix has none. Parsed back, the profile must show
    // four stages with this matrix first.
    LutTag with_matrix = lut16({3, 3, 3}, 3);  // lut16's own 3×3 matrix in front
    with_matrix.stages.insert(with_matrix.stages.begin(),
                              Stage::make_matrix(3, 3, {0.9, 0.1, 0, 0, 1, 0, 0, 0.05, 0.95}, {0, 0, 0}));
    p.b_to_a[2] = with_matrix;

    const auto parsed = parse_profile(write_profile(p));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const Profile& q = *parsed;
    EXPECT_EQ(q.description, p.description);
    EXPECT_EQ(q.copyright, p.copyright);
    EXPECT_EQ(q.version_major, 4);
    EXPECT_EQ(q.version_minor, 0x30);
    // Half a step of s15Fixed16, plus a little slack.
    constexpr double kFixed = 0.5 / 65536.0 + 1e-12;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(q.media_white[i], p.media_white[i], kFixed);
        EXPECT_NEAR((*q.black_point)[i], (*p.black_point)[i], kFixed);
    }
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR((*q.chromatic_adaptation)[i], (*p.chromatic_adaptation)[i], kFixed);
        EXPECT_NEAR((*q.colorants)[i], (*p.colorants)[i], kFixed);
    }
    ASSERT_TRUE(q.rgb_trc);
    EXPECT_EQ((*q.rgb_trc)[0].kind, CurveKind::Parametric);
    EXPECT_EQ((*q.rgb_trc)[0].function_type, 3);
    for (int k = 0; k < 7; ++k) EXPECT_NEAR((*q.rgb_trc)[0].params[k], srgb.params[k], kFixed);
    EXPECT_EQ((*q.rgb_trc)[1].kind, CurveKind::Gamma);
    EXPECT_NEAR((*q.rgb_trc)[1].gamma, 1.8, kFixed);
    ASSERT_EQ((*q.rgb_trc)[2].table.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR((*q.rgb_trc)[2].table[k], p.rgb_trc->at(2).table[k], 0.5 / 65535.0 + 1e-7);

    // Curves are compared by value at 0, 0.3 and 1 rather than by kind or parameters. CLUT samples
    // may move by half a 16-bit step, and matrices by half a fixed-point step.
    for (const auto& [written, read] : {std::pair{&ab, &*q.a_to_b[0]}, std::pair{&ba, &*q.b_to_a[0]}}) {
        ASSERT_EQ(read->stages.size(), written->stages.size());
        EXPECT_EQ(read->kind, LutKind::LutAB);
        for (std::size_t s = 0; s < written->stages.size(); ++s) {
            const Stage& w = written->stages[s];
            const Stage& r = read->stages[s];
            ASSERT_EQ(r.kind, w.kind) << s;
            if (w.kind == StageKind::Clut) {
                EXPECT_EQ(r.clut->grid(), w.clut->grid());
                for (std::size_t i = 0; i < w.clut->samples().size(); ++i)
                    EXPECT_NEAR(r.clut->samples()[i], w.clut->samples()[i], 0.5 / 65535.0 + 1e-7);
            } else if (w.kind == StageKind::Matrix) {
                for (int i = 0; i < 9; ++i) EXPECT_NEAR(r.matrix.coefficients[i], w.matrix.coefficients[i], kFixed);
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.matrix.offsets[i], w.matrix.offsets[i], kFixed);
            } else {
                for (std::size_t c = 0; c < 3; ++c)
                    for (double x : {0.0, 0.3, 1.0}) EXPECT_NEAR(r.curves[c].eval(x), w.curves[c].eval(x), 1e-4);
            }
        }
    }
    ASSERT_TRUE(q.b_to_a[1]);
    // Written as lut16, this tag must come back as lut16 with its CLUT as the second stage.
    EXPECT_EQ(q.b_to_a[1]->kind, LutKind::Lut16);
    EXPECT_EQ(q.b_to_a[1]->stages[1].clut->grid(), (std::vector<uint32_t>{9, 9, 9}));
    ASSERT_TRUE(q.b_to_a[2]);
    ASSERT_EQ(q.b_to_a[2]->stages.size(), 4u);
    EXPECT_EQ(q.b_to_a[2]->stages[0].kind, StageKind::Matrix);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(q.b_to_a[2]->stages[0].matrix.coefficients[i], with_matrix.stages[0].matrix.coefficients[i],
                    kFixed);
}

}  // namespace
}  // namespace cms
