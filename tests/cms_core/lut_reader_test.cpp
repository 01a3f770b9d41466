/*
 * Checks how the profile reader decodes lut8, lut16 and the lutAtoB/lutBtoA LUT tag types into a
 * LutTag. Each test builds tag bytes with the fixture builders: Mft for the 'mft' types and LutAB
 * for the A-to-B and B-to-A types. parse_with places those bytes as the only tag of a profile, and
 * the test then inspects the stages the reader produced or the diagnostic it failed with. The
 * tests pin stage order, value normalisation, when the lut16 matrix is dropped, padding between
 * curves, and sharing of decoded data between tags that point at the same bytes. The failure
 * tables send each malformed tag down the same parse path and compare only the diagnostic text.
 */
#include <gtest/gtest.h>

#include "cms/profile.h"
#include "icc_fixture.h"

using cms::StageKind;
using fixture::Bytes;
using fixture::LutAB;
using fixture::Mft;

namespace {

// Parses a profile holding one LUT tag; CMYK → Lab unless the tag needs
// other channel counts, so the channel check stays out of the way.
cms::Result<cms::Profile> parse_with(const char* tag, const Bytes& data, const char* space = "abcd",
                                     const char* device_class = "prtr") {
    // The default colour-space signature is not one the reader knows, and an unknown space accepts
    // any channel count on its side, so tags of any size pass the channel check.
    fixture::Profile f;
    f.device_class = device_class;
    f.color_space = space;
    f.pcs = "Lab ";
    f.add(tag, data);
    return cms::parse_profile(f.build());
}

// Collapses a result to "ok" or the error's diagnostic text, so success and every failure kind
// compare as a single string in the case tables.
std::string diagnostic(const cms::Result<cms::Profile>& r) { return r.ok() ? "ok" : r.error().diagnostic(); }

// Keeps the first n bytes, which cuts a tag just before the end of one of its fields; n must not
// exceed b.size().
Bytes prefix(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + long(n)); }

// Lists stage kinds in pipeline order so a whole pipeline compares in one assertion.
std::vector<StageKind> kinds(const cms::LutTag& lut) {
    std::vector<StageKind> k;
    for (const auto& s : lut.stages) k.push_back(s.kind);
    return k;
}

}  // namespace

TEST(Lut16, StagesAndValues) {
    Mft m;
    m.in = 2;
    m.out = 3;
    m.grid = 3;
    m.in_len = 3;
    m.out_len = 2;
    // Two input curves of three entries each; the second runs 0xFFFF, 0x8000, 0, and each entry is
    // divided by 65535, giving 1, 32768/65535, 0 as checked below.
    m.input_tables = {0, 0x8000, 0xFFFF, 0xFFFF, 0x8000, 0};
    // Grid 3 over 2 inputs gives 3 × 3 = 9 points, times 3 outputs = 27 values: 0 to 25, then
    // 65535 last, which normalises to exactly 1.
    for (uint16_t k = 0; k < 26; ++k) m.clut.push_back(k);
    m.clut.push_back(65535);
    // Three output curves of two entries each, stored one curve after another; the first is 0xFFFF
    // then 0, a falling curve {1, 0}.
    m.output_tables = {0xFFFF, 0, 0, 0xFFFF, 0, 0xFFFF};
    const auto r = parse_with("A2B1", m.build());
    ASSERT_TRUE(r.ok()) << diagnostic(r);
    const auto& lut = *r.value().a_to_b[1];
    EXPECT_EQ(lut.kind, cms::LutKind::Lut16);
    EXPECT_EQ(lut.input_channels, 2);
    EXPECT_EQ(lut.output_channels, 3);
    // No Matrix stage appears: AToB tags never keep the lut16 matrix, as the next test shows.
    ASSERT_EQ(kinds(lut), (std::vector<StageKind>{StageKind::Curves, StageKind::Clut, StageKind::Curves}));
    EXPECT_EQ(lut.stages[0].curves[1].table, (std::vector<float>{1.0f, 32768.0f / 65535.0f, 0.0f}));
    const cms::Clut& clut = *lut.stages[1].clut;
    EXPECT_EQ(clut.grid(), (std::vector<uint32_t>{3, 3}));
    EXPECT_EQ(clut.samples()[5], 5.0f / 65535.0f);  // file order kept: first input slowest
    EXPECT_EQ(clut.samples()[26], 1.0f);
    // Strides count values, not grid points. The last input steps by 3 outputs, and the first by 3
    // grid points × 3 outputs = 9.
    EXPECT_EQ(clut.strides(), (std::vector<uint32_t>{9, 3}));
    EXPECT_EQ(lut.stages[2].curves[0].table, (std::vector<float>{1.0f, 0.0f}));
}

TEST(Lut8, TablesOf256ByteValues) {
    // A lut8 with 1 input, 3 outputs and a 2-point grid, so the CLUT holds 2 × 3 = 6 byte values.
    Mft m = Mft::identity(false, 1, 3, 2);
    m.clut = {0, 51, 255, 255, 102, 0};
    const auto r = parse_with("A2B0", m.build(), "GRAY");
    ASSERT_TRUE(r.ok()) << diagnostic(r);
    const auto& lut = *r.value().a_to_b[0];
    EXPECT_EQ(lut.kind, cms::LutKind::Lut8);
    EXPECT_EQ(lut.stages[0].curves[0].table.size(), 256u);
    // Byte values are divided by 255: 51/255 = 0.2 for entry 51 of the identity table and for CLUT
    // value 51, and 102/255 = 0.4.
    EXPECT_EQ(lut.stages[0].curves[0].table[51], 0.2f);
    EXPECT_EQ(lut.stages[1].clut->samples()[1], 0.2f);
    EXPECT_EQ(lut.stages[1].clut->samples()[4], 0.4f);
    EXPECT_EQ(lut.stages[2].curves.size(), 3u);
}

TEST(Lut16, MatrixKeptOnlyForThreeInputBToA) {
    // 3 inputs to 4 outputs fits the CMYK B2A direction, PCS in and four channels out.
    Mft m = Mft::identity(true, 3, 4, 2);
    m.matrix = {2, 0, 0, 0, 1, 0, 0, 0, 1};
    const auto b2a = parse_with("B2A0", m.build(), "CMYK");
    ASSERT_TRUE(b2a.ok()) << diagnostic(b2a);
    const auto& lut = *b2a.value().b_to_a[0];
    ASSERT_EQ(kinds(lut),
              (std::vector<StageKind>{StageKind::Matrix, StageKind::Curves, StageKind::Clut, StageKind::Curves}));
    // The nine coefficients are read in order with zero offsets, since lut16 stores no offset
    // column.
    EXPECT_EQ(lut.stages[0].matrix.coefficients, (std::vector<double>{2, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(lut.stages[0].matrix.offsets, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(lut.stages[0].matrix.rows, 3u);

    // One s15Fixed16 unit (1.5e-5) away from the identity is not the identity.
    m.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1 + 1.0 / 65536};
    // Four stages means the matrix was kept; one s15Fixed16 step off identity is enough. An exact
    // identity drops the Matrix stage and leaves three.
    EXPECT_EQ(kinds(*parse_with("B2A0", m.build(), "CMYK").value().b_to_a[0]).size(), 4u);
    m.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(kinds(*parse_with("B2A0", m.build(), "CMYK").value().b_to_a[0]).size(), 3u);

    // AToB tags never keep it.
    Mft a = Mft::identity(true, 3, 3, 2);
    a.matrix = {2, 0, 0, 0, 1, 0, 0, 0, 1};
    // An RGB display profile lets the 3→3 tag pass the channel check; even a non-identity matrix
    // yields only curves, CLUT and curves here.
    EXPECT_EQ(kinds(*parse_with("A2B0", a.build(), "RGB ", "mntr").value().a_to_b[0]).size(), 3u);
}

TEST(LutMft, Failures) {
    // Takes the Mft by value, so each case edits its own copy and base stays intact for the next
    // case.
    auto with = [](Mft m, auto change) {
        change(m);
        return m.build();
    };
    Mft base = Mft::identity(true, 3, 3, 2);
    Bytes huge8;  // 4 inputs, grid 255, 3 outputs: 255^4 × 3 values
    {
        Mft m = Mft::identity(false, 4, 3, 1);
        // Clearing the CLUT and output tables keeps the bytes small, so the size check must fire
        // before any CLUT data is read.
        m.grid = 255;
        m.clut.clear();
        m.output_tables.clear();
        huge8 = m.build();
    }
    Bytes huge16_short;  // too large wins over truncation of the CLUT data
    {
        Mft m = Mft::identity(true, 3, 15, 1);
        m.grid = 120;  // 120^3 × 15 = 25,920,000 values
        m.clut.clear();
        m.output_tables.clear();
        huge16_short = m.build();
    }
    Bytes tables_short = base.build();
    // 52 bytes of header, matrix and the two lut16 table lengths, then 3 inputs × 2 entries × 2
    // bytes of input tables; one byte fewer cuts the last entry.
    tables_short.resize(52 + 3 * 2 * 2 - 1);
    Bytes clut_short = base.build();
    // After 52 header bytes and 12 bytes of input tables come 2³ = 8 grid points × 3 outputs × 2
    // bytes of CLUT; one byte fewer leaves the last value incomplete.
    clut_short.resize(52 + 12 + 8 * 3 * 2 - 1);
    Bytes out_short = base.build();
    // Dropping the final byte truncates only the last output-table entry.
    out_short.pop_back();

    struct Case {
        const char* what;
        Bytes data;
        std::string diagnostic;
    };
    // Prefixes 47 and 51 stop one byte before the matrix ends at 48 and before the table lengths
    // end at 52. Table lengths of 1 and 4097 are refused as bad sizes rather than read.
    const Case cases[] = {
        {"3 bytes", {'m', 'f', 't'}, "Truncated"},
        {"header short", prefix(base.build(), 10), "Truncated"},
        {"no inputs", with(base, [](Mft& m) { m.in = 0; }), R"(Invalid("bad lut dimensions"))"},
        {"16 outputs", with(base, [](Mft& m) { m.out = 16; }), R"(Invalid("bad lut dimensions"))"},
        {"grid 0", with(base, [](Mft& m) { m.grid = 0; }), R"(Invalid("bad lut dimensions"))"},
        {"matrix short", prefix(base.build(), 47), "Truncated"},
        {"lut16 lengths short", prefix(base.build(), 51), "Truncated"},
        {"input table length 1", with(base, [](Mft& m) { m.in_len = 1; }), R"(Invalid("bad lut16 table size"))"},
        {"output table length 4097", with(base, [](Mft& m) { m.out_len = 4097; }),
         R"(Invalid("bad lut16 table size"))"},
        {"input tables short", tables_short, "Truncated"},
        {"lut8 CLUT too large", huge8, R"(Invalid("CLUT too large"))"},
        {"lut16 CLUT too large", huge16_short, R"(Invalid("CLUT too large"))"},
        {"CLUT short", clut_short, "Truncated"},
        {"output tables short", out_short, "Truncated"},
    };
    // Every case is parsed as the A2B0 tag of the default profile.
    for (const auto& c : cases) EXPECT_EQ(diagnostic(parse_with("A2B0", c.data)), c.diagnostic) << c.what;
}

TEST(LutAB, AToBStageOrder) {
    LutAB l;
    l.in = 2;
    l.out = 3;
    // A one-entry curv of 0x0100 decodes as Gamma, and two entries make a Table.
    l.a_curves = fixture::curve_set({fixture::curv({0x0100}), fixture::curv({0, 0xFFFF})});  // 14 bytes pad to 16
    // A grid of 2 × 3 = 6 points × 3 outputs = 18 values at 2 bytes each.
    l.clut = fixture::clut_block({2, 3}, 2, std::vector<uint16_t>(2 * 3 * 3, 0x4000));
    l.m_curves = fixture::identity_curves(3);
    l.matrix = fixture::matrix_block({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.25, 0, -0.5});
    // para type 0 with one parameter decodes as a plain gamma of 2.0; the empty curv entries are
    // identities.
    l.b_curves = fixture::curve_set({fixture::para(0, {2.0}), fixture::curv({}), fixture::curv({})});
    const auto r = parse_with("A2B2", l.build());
    ASSERT_TRUE(r.ok()) << diagnostic(r);
    const auto& lut = *r.value().a_to_b[2];
    EXPECT_EQ(lut.kind, cms::LutKind::LutAB);
    // lutAtoB order: A curves, CLUT, M curves, matrix, B curves.
    ASSERT_EQ(kinds(lut), (std::vector<StageKind>{StageKind::Curves, StageKind::Clut, StageKind::Curves,
                                                  StageKind::Matrix, StageKind::Curves}));
    EXPECT_EQ(lut.stages[0].curves[0].kind, cms::CurveKind::Gamma);
    EXPECT_EQ(lut.stages[0].curves[1].kind, cms::CurveKind::Table);
    EXPECT_EQ(lut.stages[1].clut->grid(), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(lut.stages[1].clut->output_channels(), 3u);
    // The matrix block's three offsets are read in order, the negative one included.
    EXPECT_EQ(lut.stages[3].matrix.offsets, (std::vector<double>{0.25, 0, -0.5}));
    EXPECT_EQ(lut.stages[4].curves[0].gamma, 2.0);

    // Without a matrix the M curves are not read, even when present.
    l.matrix.clear();
    const auto s = parse_with("A2B0", l.build());
    ASSERT_TRUE(s.ok()) << diagnostic(s);
    EXPECT_EQ(kinds(*s.value().a_to_b[0]),
              (std::vector<StageKind>{StageKind::Curves, StageKind::Clut, StageKind::Curves}));
}

TEST(LutAB, BToAStageOrder) {
    LutAB l;
    // B-to-A layout: 3 PCS inputs to 1 output.
    l.a_to_b = false;
    l.in = 3;
    l.out = 1;
    l.b_curves = fixture::identity_curves(3);
    l.matrix = fixture::matrix_block({0, 1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 0});
    l.m_curves = fixture::identity_curves(3);
    // Precision 1: each value is a byte divided by 255, so the last sample, 255, is 1 and the
    // second, 10, is 10/255.
    l.clut = fixture::clut_block({2, 2, 2}, 1, {0, 10, 20, 30, 40, 50, 60, 255});
    l.a_curves = fixture::identity_curves(1);
    const auto r = parse_with("B2A1", l.build(), "GRAY");
    ASSERT_TRUE(r.ok()) << diagnostic(r);
    const auto& lut = *r.value().b_to_a[1];
    // lutBtoA runs in reverse: B curves, matrix, M curves, CLUT, A curves.
    ASSERT_EQ(kinds(lut), (std::vector<StageKind>{StageKind::Curves, StageKind::Matrix, StageKind::Curves,
                                                  StageKind::Clut, StageKind::Curves}));
    EXPECT_EQ(lut.stages[3].clut->samples()[7], 1.0f);
    EXPECT_EQ(lut.stages[3].clut->samples()[1], 10.0f / 255.0f);

    // "mAB " inside a B2A tag is read as lutAtoB (by its type, not the tag).
    LutAB a;
    a.in = 3;
    a.out = 3;
    // Only B curves and no CLUT: 3→3 keeps the channel count, which is allowed, and yields a
    // single Curves stage.
    a.b_curves = fixture::identity_curves(3);
    const auto s = parse_with("B2A0", a.build(), "RGB ", "mntr");
    ASSERT_TRUE(s.ok()) << diagnostic(s);
    EXPECT_EQ(kinds(*s.value().b_to_a[0]), (std::vector<StageKind>{StageKind::Curves}));
}

TEST(LutAB, Failures) {
    // ab and ba build a complete 3→3 tag in either direction with A curves, a 2×2×2 CLUT of
    // precision 2 and B curves; change edits the LutAB before building.
    auto ab = [](auto change) {
        LutAB l;
        l.in = 3;
        l.out = 3;
        l.a_curves = fixture::identity_curves(3);
        l.clut = fixture::clut_block({2, 2, 2}, 2, std::vector<uint16_t>(24, 0));
        l.b_curves = fixture::identity_curves(3);
        change(l);
        return l.build();
    };
    auto ba = [](auto change) {
        LutAB l;
        l.a_to_b = false;
        l.in = 3;
        l.out = 3;
        l.b_curves = fixture::identity_curves(3);
        l.clut = fixture::clut_block({2, 2, 2}, 2, std::vector<uint16_t>(24, 0));
        l.a_curves = fixture::identity_curves(3);
        change(l);
        return l.build();
    };
    // The CLUT block last in the tag, cut inside its values or its header;
    // the A curves share the B curves' bytes so that they read fine.
    auto clut_cut = [&](std::size_t keep_after_clut) {
        // With the A curves gone the CLUT is the last block. The A-curve offset field at byte 28
        // is then pointed at the B-curve offset read from byte 12, so A curves still read.
        Bytes b = ab([](LutAB& l) { l.a_curves.clear(); });
        fixture::set32(b, 28, fixture::get32(b, 12));
        // Cuts at the CLUT offset from byte 24 plus keep_after_clut. The CLUT header is 16 grid
        // bytes, one precision byte and 3 padding bytes = 20, and its values are 8 points × 3
        // outputs × 2 bytes = 48. So 20 + 48 is complete, while 20 + 47 and 19 are short.
        b.resize(fixture::get32(b, 24) + keep_after_clut);
        return b;
    };
    Bytes curve_start_beyond = ab([](LutAB&) {});
    // B-curve offset 4 bytes past the end of the tag; the next case puts it exactly at the end, so
    // no byte of the curve set lies inside.
    fixture::set32(curve_start_beyond, 12, uint32_t(curve_start_beyond.size() + 4));
    Bytes curve_start_at_end = ab([](LutAB&) {});
    fixture::set32(curve_start_at_end, 12, uint32_t(curve_start_at_end.size()));
    // A matrix block is 12 s15Fixed16 values = 48 bytes, so an offset 40 bytes before the end
    // leaves it 8 bytes short.
    Bytes matrix_short = ab([](LutAB& l) { l.m_curves = fixture::identity_curves(3); });
    {
        // A matrix offset 40 bytes before the end of the tag.
        fixture::set32(matrix_short, 16, uint32_t(matrix_short.size() - 40));
    }

    struct Case {
        const char* what;
        Bytes data;
        std::string diagnostic;
    };
    // Prefix 31 stops one byte before the offsets end at 32: 8 header bytes, 4 for channel counts
    // and padding, then 5 offsets of 4 bytes.
    const Case cases[] = {
        {"header short", {'m', 'A', 'B', ' ', 0, 0, 0, 0, 3}, "Truncated"},
        {"offsets short", prefix(ab([](LutAB&) {}), 31), "Truncated"},
        {"no inputs", ab([](LutAB& l) { l.in = 0; }), R"(Invalid("bad lutAB dimensions"))"},
        {"16 outputs", ba([](LutAB& l) { l.out = 16; }), R"(Invalid("bad lutAB dimensions"))"},
        {"AToB without CLUT changing channels", ab([](LutAB& l) {
             // Without a CLUT nothing may change the channel count, so 3 inputs to 1 output fails
             // even with matching one-channel B curves.
             l.clut.clear();
             l.out = 1;
             l.b_curves = fixture::identity_curves(1);
         }),
         R"(Invalid("lutAtoB without CLUT changes channel count"))"},
        {"AToB CLUT without A curves", ab([](LutAB& l) { l.a_curves.clear(); }),
         R"(Invalid("lutAtoB with CLUT but no A curves"))"},
        {"AToB without B curves", ab([](LutAB& l) { l.b_curves.clear(); }), R"(Invalid("lutAtoB without B curves"))"},
        {"BToA without B curves", ba([](LutAB& l) { l.b_curves.clear(); }), R"(Invalid("lutBtoA without B curves"))"},
        {"BToA without CLUT changing channels", ba([](LutAB& l) {
             l.clut.clear();
             l.out = 4;
             l.a_curves.clear();
         }),
         R"(Invalid("lutBtoA without CLUT changes channel count"))"},
        {"BToA CLUT without A curves", ba([](LutAB& l) { l.a_curves.clear(); }),
         R"(Invalid("lutBtoA with CLUT but no A curves"))"},
        {"zero grid points", ab([](LutAB& l) {
             // A zero grid dimension is refused before any values are read, so none are supplied.
             l.clut = fixture::clut_block({2, 0, 2}, 2, {});
         }),
         R"(Invalid("zero grid points"))"},
        {"CLUT too large", ab([](LutAB& l) {
             // 255³ points × 2 outputs with no values: size is rejected before the missing data
             // could show as truncation.
             l.clut = fixture::clut_block({255, 255, 255}, 2, {});
         }),
         R"(Invalid("CLUT too large"))"},
        {"CLUT precision 3", ab([](LutAB& l) {
             // Precisions 1 and 2 are accepted elsewhere; 3 and 0 are each reported with the value
             // read.
             l.clut = fixture::clut_block({2, 2, 2}, 3, {});
         }),
         R"(Invalid("CLUT precision 3"))"},
        {"CLUT precision 0", ab([](LutAB& l) {
             l.clut = fixture::clut_block({2, 2, 2}, 0, {});
         }),
         R"(Invalid("CLUT precision 0"))"},
        {"CLUT values short", clut_cut(20 + 47), "Truncated"},
        {"CLUT values complete", clut_cut(20 + 48), "ok"},
        {"CLUT header short", clut_cut(19), "Truncated"},
        {"curve set starts beyond the tag", curve_start_beyond, "Truncated"},
        {"curve set starts at the end of the tag", curve_start_at_end, "Truncated"},
        {"matrix short", matrix_short, "Truncated"},
        {"curve element unsupported inside", ab([](LutAB& l) {
             // An unsupported element in the middle of the set fails the whole tag with that
             // element's own diagnostic, not Truncated.
             l.b_curves = fixture::curve_set({fixture::curv({}), fixture::para(6, {}), fixture::curv({})});
         }),
         R"(Unsupported("parametric curve type 6"))"},
        {"matrix where four channels flow", ab([](LutAB& l) {
             // Four channels flowing through a 3×3 matrix are refused as bad dimensions.
             l.in = 4;
             l.out = 4;
             l.clut.clear();
             l.a_curves.clear();
             l.matrix = fixture::matrix_block({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0});
             l.b_curves = fixture::identity_curves(4);
         }),
         R"(Invalid("bad lutAB dimensions"))"},
        {"unknown LUT type", {'m', 'f', 't', '3', 0, 0, 0, 0}, R"(Unsupported("LUT type mft3"))"},
    };
    // Every case goes through A2B0, so the BToA-layout tags from ba are also read by their type
    // signature, not by the tag name.
    for (const auto& c : cases) EXPECT_EQ(diagnostic(parse_with("A2B0", c.data)), c.diagnostic) << c.what;
}

TEST(LutAB, CurveSetsAdvanceByPaddedSizes) {
    // A gamma "curv" is 14 bytes, so the next curve starts 16 bytes later;
    // an unpadded reader would land inside the padding and fail.
    LutAB l;
    l.in = 3;
    l.out = 3;
    // 0x0180 and 0x0200 are u8Fixed8 gammas 1.5 and 2.0; the three-entry table after them is 12 +
    // 6 = 18 bytes.
    l.b_curves = fixture::curve_set({fixture::curv({0x0180}), fixture::curv({0x0200}), fixture::curv({0, 1, 2})});
    const auto r = parse_with("A2B0", l.build());
    ASSERT_TRUE(r.ok()) << diagnostic(r);
    const auto& curves = r.value().a_to_b[0]->stages[0].curves;
    EXPECT_EQ(curves[0].gamma, 1.5);
    EXPECT_EQ(curves[1].gamma, 2.0);
    EXPECT_EQ(curves[2].table.size(), 3u);
}

TEST(LutTags, IntentsPointingAtOneTagShareItsDecodedCopy) {
    // A2B0 and A2B2 point at the same bytes, A2B1 has its own copy of them.
    fixture::Profile f;
    f.color_space = "CMYK";
    f.device_class = "prtr";
    f.pcs = "Lab ";
    const Bytes lut = Mft::identity(true, 4, 3, 3).build();
    // Adding the same bytes twice gives two tag entries, each with its own copy of the data.
    f.add("A2B0", lut).add("A2B1", lut);
    // The 128-byte header plus the 4-byte tag count makes 132. After that come three 12-byte
    // entries, and the first data follows them. That data is A2B0's, so A2B2 aliases those bytes.
    f.tags.push_back({"A2B2", {}, 132 + 12 * 3, uint32_t(lut.size())});
    const auto r = cms::parse_profile(f.build());
    ASSERT_TRUE(r.ok()) << r.error();
    const auto& a = r.value().a_to_b;
    ASSERT_TRUE(a[0] && a[1] && a[2]);
    EXPECT_EQ(*a[0], *a[1]);
    EXPECT_EQ(*a[0], *a[2]);
    // Stage 1 is the CLUT. Equal pointers show the decoded object is shared by offset, while A2B1,
    // decoded from other bytes, gets an equal but distinct one.
    EXPECT_EQ(a[0]->stages[1].clut.get(), a[2]->stages[1].clut.get());
    EXPECT_NE(a[0]->stages[1].clut.get(), a[1]->stages[1].clut.get());
}
