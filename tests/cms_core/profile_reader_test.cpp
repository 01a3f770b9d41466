/*
 * Checks that parse_profile reads the header and tag table and fills the Profile's white and black
 * points, adaptation matrix, colorants, tone curves and description. It also checks that malformed
 * input is rejected with the expected diagnostic. Each profile is assembled with the fixture
 * builder, serialised with build() and parsed, and diagnostic() reduces the result to one string
 * so table cases compare success and failure alike. Malformed white-point and colorant tags fail
 * the whole profile, while a malformed black point or adaptation tag is dropped; the tests pin
 * which is which. The last tests cover the rule that LUT channel counts match the header's colour
 * spaces, and that copies of a Profile share their bytes.
 */
#include <gtest/gtest.h>

#include "cms/profile.h"
#include "icc_fixture.h"

using cms::CmsError;
using cms::parse_profile;

namespace {

cms::Result<cms::Profile> parse(const fixture::Bytes& b) { return parse_profile(b); }

std::string diagnostic(const cms::Result<cms::Profile>& r) { return r.ok() ? "ok" : r.error().diagnostic(); }

}  // namespace

TEST(ProfileHeader, MinimalProfile) {
    // An empty fixture is just the header plus a 4-byte tag count of zero.
    const auto bytes = fixture::Profile{}.build();
    ASSERT_EQ(bytes.size(), 132u);
    const auto r = parse(bytes);
    ASSERT_TRUE(r.ok()) << diagnostic(r);
    const cms::Profile& p = r.value();
    // With no wtpt the media white is D50. The fixture's header gives version 4 with minor byte
    // 0x30, display class, RGB data and an XYZ PCS.
    EXPECT_EQ(p.media_white, cms::kD50);
    EXPECT_EQ(p.version_major, 4);
    EXPECT_EQ(p.version_minor, 0x30);
    EXPECT_EQ(p.profile_class, cms::ProfileClass(cms::ProfileClassKind::Display));
    EXPECT_EQ(p.class_signature, cms::sig4("mntr"));
    EXPECT_EQ(p.color_space, cms::ColorSpaceKind::Rgb);
    EXPECT_FALSE(p.pcs_is_lab);
    EXPECT_TRUE(p.description.empty());
    EXPECT_TRUE(p.copyright.empty());
    EXPECT_FALSE(p.black_point || p.chromatic_adaptation || p.colorants || p.rgb_trc || p.gray_trc);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(p.a_to_b[i] || p.b_to_a[i]);
    ASSERT_TRUE(p.raw_icc);
    // raw_icc holds the whole input exactly as passed in.
    EXPECT_EQ(*p.raw_icc, bytes);
}

TEST(ProfileHeader, StructuralFailures) {
    auto good = fixture::Profile{}.build();
    auto short_by_one = good;
    short_by_one.pop_back();
    auto bad_sig = good;
    // Byte 36 is where the header's 'acsp' signature sits.
    bad_sig[36] = 'x';
    fixture::Profile many;
    // A declared count of 1025 entries is refused as Invalid before the table is read.
    many.tag_count = 1025;
    fixture::Profile cut;
    cut.add("wtpt", fixture::xyz(0.9, 1, 0.8)).add("bkpt", fixture::xyz(0, 0, 0));
    auto cut_bytes = cut.build();
    cut_bytes.resize(132 + 12 + 6);  // second tag-table entry cut short
    fixture::Profile overflow;
    overflow.tags.push_back({"wtpt", fixture::xyz(1, 1, 1), 0xFFFFFFF0u, 0x20u});  // offset + size wraps in 32 bits

    struct Case {
        const char* what;
        fixture::Bytes bytes;
        std::string diagnostic;
    };
    // Overflow case: 0xFFFFFFF0 + 0x20 would wrap to 0x10 and look in range, yet the reader
    // reports Truncated.
    const Case cases[] = {
        {"131 bytes", short_by_one, "Truncated"},
        {"empty", {}, "Truncated"},
        {"no acsp", bad_sig, "BadSignature"},
        {"1025 tags", many.build(), R"(Invalid("1025 tags"))"},
        {"tag table cut short", cut_bytes, "Truncated"},
        {"tag offset and size overflow", overflow.build(), "Truncated"},
    };
    for (const auto& c : cases) EXPECT_EQ(diagnostic(parse(c.bytes)), c.diagnostic) << c.what;
}

TEST(ProfileHeader, Fields) {
    struct Case {
        uint32_t intent;
        uint8_t expected;
    };
    // Per these cases the high 16 bits are ignored (0x00010002 gives 2, 0x80000001 gives 1), and
    // 4, 0x100 and 0x8000 all read as 0.
    const Case intents[] = {{0, 0}, {3, 3}, {0x00010002, 2}, {0x80000001, 1}, {4, 0}, {0x100, 0}, {0x8000, 0}};
    for (const auto& c : intents) {
        fixture::Profile f;
        f.rendering_intent = c.intent;
        const auto r = parse(f.build());
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value().rendering_intent, c.expected) << c.intent;
    }
    fixture::Profile f;
    f.device_class = "prtr";
    f.color_space = "CMYK";
    f.pcs = "Lab ";
    f.version_major = 2;
    f.version_minor = 0x10;
    const auto r = parse(f.build());
    ASSERT_TRUE(r.ok());
    // 'prtr' maps to the Output class, and the version bytes are kept as stored: major 2, minor
    // 0x10.
    EXPECT_EQ(r.value().profile_class.kind, cms::ProfileClassKind::Output);
    EXPECT_EQ(r.value().color_space, cms::ColorSpaceKind::Cmyk);
    EXPECT_TRUE(r.value().pcs_is_lab);
    EXPECT_EQ(r.value().version_major, 2);
    EXPECT_EQ(r.value().version_minor, 0x10);
    f.pcs = "abcd";  // anything but "Lab " means XYZ
    EXPECT_FALSE(parse(f.build()).value().pcs_is_lab);
}

TEST(ProfileHeader, DeclaredSizeBoundsTags) {
    fixture::Profile f;
    f.add("wtpt", fixture::xyz(0.5, 0.6, 0.7));
    const auto exact = f.build();  // wtpt occupies bytes 144..163

    // Declared larger than the data: the data bounds the tags.
    f.declared_size = 100000;
    EXPECT_TRUE(parse(f.build()).ok());

    // Declared below the header size: the input length bounds the tags.
    f.declared_size = 100;
    EXPECT_TRUE(parse(f.build()).ok());

    // Declared between header and tag end: the tag lies outside.
    f.declared_size = 150;
    // 150 lies between the 132-byte header end and the 164-byte tag end, so the declared size cuts
    // the wtpt data.
    auto shortened = f.build();
    EXPECT_EQ(diagnostic(parse(shortened)), "Truncated");

    // Trailing bytes beyond the declared size are kept in raw_icc.
    auto longer = exact;
    longer.insert(longer.end(), {1, 2, 3});
    const auto r = parse(longer);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().raw_icc->size(), exact.size() + 3);
}

TEST(ProfileTags, WhiteBlackAndAdaptation) {
    {
        fixture::Profile f;
        f.add("wtpt", fixture::xyz(0.95, 1.0, 1.09)).add("wtpt", fixture::xyz(0.1, 0.2, 0.3));
        f.add("bkpt", fixture::xyz(0.0, 0.0, 0.0));
        const auto r = parse(f.build());
        ASSERT_TRUE(r.ok());
        EXPECT_NEAR(r.value().media_white[0], 0.95, 1e-4);  // the first entry wins
        EXPECT_NEAR(r.value().media_white[2], 1.09, 1e-4);
        ASSERT_TRUE(r.value().black_point);
        EXPECT_EQ(*r.value().black_point, (cms::Xyz{0, 0, 0}));
    }
    // 19 bytes is one short of an XYZType: 8 header bytes plus three 4-byte numbers.
    auto xyz19 = fixture::xyz(1, 1, 1);
    xyz19.pop_back();
    auto not_xyz = fixture::xyz(1, 1, 1);
    not_xyz[0] = 'x';
    struct Case {
        const char* what;
        const char* tag;
        fixture::Bytes data;
        std::string diagnostic;
    };
    // Malformed wtpt and rXYZ/gXYZ/bXYZ fail the profile. A malformed bkpt or chad is dropped and
    // leaves its field empty, which the loop checks for the ok cases.
    const Case cases[] = {
        {"wtpt 19 bytes", "wtpt", xyz19, R"(Invalid("tag wtpt is not XYZType"))"},
        {"wtpt wrong type", "wtpt", not_xyz, R"(Invalid("tag wtpt is not XYZType"))"},
        {"rXYZ wrong type", "rXYZ", not_xyz, R"(Invalid("tag rXYZ is not XYZType"))"},
        {"gXYZ short", "gXYZ", xyz19, R"(Invalid("tag gXYZ is not XYZType"))"},
        {"bXYZ short", "bXYZ", xyz19, R"(Invalid("tag bXYZ is not XYZType"))"},
        {"bkpt short is dropped", "bkpt", xyz19, "ok"},
        {"chad wrong type is dropped", "chad", not_xyz, "ok"},
    };
    for (const auto& c : cases) {
        fixture::Profile f;
        f.add(c.tag, c.data);
        const auto r = parse(f.build());
        EXPECT_EQ(diagnostic(r), c.diagnostic) << c.what;
        if (r.ok()) {
            EXPECT_FALSE(r.value().black_point || r.value().chromatic_adaptation) << c.what;
        }
    }
    // Tags the reader reads must lie inside the profile; bkpt is forgiven.
    for (const char* tag : {"wtpt", "bkpt", "chad", "rXYZ", "rTRC", "kTRC", "A2B0", "B2A2", "desc", "cprt"}) {
        fixture::Profile f;
        // Offset 5000 lies far beyond the small fixture profile, so the tag's data is out of
        // range.
        f.tags.push_back({tag, fixture::xyz(1, 1, 1), 5000u, {}});
        EXPECT_EQ(diagnostic(parse(f.build())), std::string(tag) == "bkpt" ? "ok" : "Truncated") << tag;
    }
}

TEST(ProfileTags, ChromaticAdaptation) {
    fixture::Bytes chad;
    fixture::put_sig(chad, "sf32");
    fixture::put32(chad, 0);
    // 0.5·k − 1 runs from −1 to 3 in steps of 0.5, all exact in s15Fixed16, so equality holds.
    for (int k = 0; k < 9; ++k) fixture::put_s15(chad, 0.5 * k - 1);
    fixture::Profile f;
    f.add("chad", chad);
    const auto r = parse(f.build());
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r.value().chromatic_adaptation);
    for (int k = 0; k < 9; ++k) EXPECT_EQ((*r.value().chromatic_adaptation)[k], 0.5 * k - 1);

    chad.pop_back();  // 43 bytes: absent, not an error
    fixture::Profile g;
    g.add("chad", chad);
    const auto s = parse(g.build());
    ASSERT_TRUE(s.ok());
    EXPECT_FALSE(s.value().chromatic_adaptation);
}

TEST(ProfileTags, ColorantsAndCurves) {
    fixture::Profile f;
    f.add("rXYZ", fixture::xyz(0.4360, 0.2225, 0.0139))
        .add("gXYZ", fixture::xyz(0.3851, 0.7169, 0.0971))
        .add("bXYZ", fixture::xyz(0.1431, 0.0606, 0.7139))
        .add("rTRC", fixture::curv({}))
        .add("gTRC", fixture::curv({0x0233}))
        .add("bTRC", fixture::para(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}))
        .add("kTRC", fixture::curv({0, 0x8000, 0xFFFF}));
    const auto r = parse(f.build());
    ASSERT_TRUE(r.ok()) << diagnostic(r);
    const cms::Profile& p = r.value();
    ASSERT_TRUE(p.colorants);
    const auto& m = *p.colorants;
    EXPECT_NEAR(m[0], 0.4360, 1e-4);  // row X: red, green, blue
    EXPECT_NEAR(m[1], 0.3851, 1e-4);
    EXPECT_NEAR(m[2], 0.1431, 1e-4);
    EXPECT_NEAR(m[3], 0.2225, 1e-4);  // row Y
    EXPECT_NEAR(m[8], 0.7139, 1e-4);
    ASSERT_TRUE(p.rgb_trc);
    EXPECT_EQ((*p.rgb_trc)[0].kind, cms::CurveKind::Identity);
    EXPECT_EQ((*p.rgb_trc)[1].kind, cms::CurveKind::Gamma);
    // 0x0233 is u8Fixed8: 2 + 51/256 = 2.19921875.
    EXPECT_EQ((*p.rgb_trc)[1].gamma, 2.19921875);
    EXPECT_EQ((*p.rgb_trc)[2].kind, cms::CurveKind::Parametric);
    EXPECT_EQ((*p.rgb_trc)[2].function_type, 3);
    // Parameters are stored as s15Fixed16, so the expected d is 0.04045 rounded to a 1/65536 step.
    EXPECT_EQ((*p.rgb_trc)[2].params[cms::kD], std::lround(0.04045 * 65536) / 65536.0);
    ASSERT_TRUE(p.gray_trc);
    // Table entries are divided by 65535.
    EXPECT_EQ(p.gray_trc->table, (std::vector<float>{0.0f, 32768.0f / 65535.0f, 1.0f}));

    // Only two of each: neither colorants nor RGB curves.
    fixture::Profile g;
    g.add("rXYZ", fixture::xyz(1, 0, 0)).add("gXYZ", fixture::xyz(0, 1, 0));
    g.add("rTRC", fixture::curv({})).add("gTRC", fixture::curv({}));
    const auto s = parse(g.build());
    ASSERT_TRUE(s.ok());
    EXPECT_FALSE(s.value().colorants);
    EXPECT_FALSE(s.value().rgb_trc);
}

TEST(CurveElements, DecodingAndFailures) {
    auto curv_truncated = fixture::curv({1, 2, 3});
    // A three-entry table with its last byte removed.
    curv_truncated.pop_back();
    fixture::Bytes too_long;
    fixture::put_sig(too_long, "curv");
    fixture::put32(too_long, 0);
    // 1048577 entries is refused outright. At 1048576 the count passes, but no entry bytes follow,
    // so it is reported as Truncated.
    fixture::put32(too_long, 1048577);
    fixture::Bytes at_limit_but_short = too_long;
    fixture::set32(at_limit_but_short, 8, 1048576);
    auto gamma_short = fixture::curv({0x0100});
    gamma_short.pop_back();
    auto para_short = fixture::para(3, {2.4, 1, 0, 1, 0});
    para_short.pop_back();
    fixture::Bytes odd_sig;
    fixture::put_sig(odd_sig, "cu\"v");
    fixture::put32(odd_sig, 0);

    struct Case {
        const char* what;
        fixture::Bytes data;
        std::string diagnostic;
    };
    // curv needs 12 header bytes (signature, reserved, count), so 11 is short; para needs 12
    // (signature, reserved, function type, reserved), so 9 is short.
    const Case cases[] = {
        {"3 bytes", {'c', 'u', 'r'}, "Truncated"},
        {"curv header short", {'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0}, "Truncated"},
        {"curv too long", too_long, R"(Invalid("curve too long"))"},
        {"curv at the limit but short", at_limit_but_short, "Truncated"},
        {"gamma without its value", gamma_short, "Truncated"},
        {"table short", curv_truncated, "Truncated"},
        {"para type 5", fixture::para(5, {1, 1, 1, 1, 1, 1, 1}), R"(Unsupported("parametric curve type 5"))"},
        {"para type 3 short", para_short, "Truncated"},
        {"para header short", {'p', 'a', 'r', 'a', 0, 0, 0, 0, 0}, "Truncated"},
        {"unknown type", odd_sig, R"(Unsupported("curve type cu\"v"))"},
    };
    for (const auto& c : cases) {
        fixture::Profile f;
        f.add("kTRC", c.data);
        EXPECT_EQ(diagnostic(parse(f.build())), c.diagnostic) << c.what;
    }

    // Parameter counts per function type; missing parameters are 0.
    const std::vector<double> all = {2.5, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625};
    const std::size_t counts[] = {1, 3, 4, 5, 7};
    for (uint16_t type = 0; type <= 4; ++type) {
        fixture::Profile f;
        f.add("kTRC", fixture::para(type, std::vector<double>(all.begin(), all.begin() + long(counts[type]))));
        const auto r = parse(f.build());
        ASSERT_TRUE(r.ok()) << type;
        const cms::Curve& c = *r.value().gray_trc;
        if (type == 0) {
            EXPECT_EQ(c.kind, cms::CurveKind::Gamma);
            EXPECT_EQ(c.gamma, 2.5);
            continue;
        }
        EXPECT_EQ(c.kind, cms::CurveKind::Parametric);
        EXPECT_EQ(c.function_type, type);
        for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(c.params[k], k < counts[type] ? all[k] : 0.0) << type << k;
    }
}

TEST(ChannelCheck, LutChannelsMatchTheProfile) {
    using fixture::Mft;
    struct Case {
        const char* what;
        const char* device_class;
        const char* space;
        const char* pcs;
        const char* tag;
        Mft lut;
        std::string diagnostic;
    };
    // AToB inputs must match the data space (4 for CMYK) and outputs the PCS (3); BToA is the
    // reverse. An unknown space accepts any count on its side.
    const Case cases[] = {
        {"CMYK with a 3-input AToB", "prtr", "CMYK", "Lab ", "A2B0", Mft::identity(true, 3, 3, 2),
         R"(Invalid("AToB tag has 3→3 channels for a Cmyk profile"))"},
        {"CMYK with a 4-input AToB", "prtr", "CMYK", "Lab ", "A2B1", Mft::identity(true, 4, 3, 2), "ok"},
        {"CMYK BToA to 3 channels", "prtr", "CMYK", "Lab ", "B2A2", Mft::identity(true, 3, 3, 2),
         R"(Invalid("BToA tag has 3→3 channels for a Cmyk profile"))"},
        {"RGB AToB to 4 channels", "mntr", "RGB ", "XYZ ", "A2B0", Mft::identity(true, 3, 4, 2),
         R"(Invalid("AToB tag has 3→4 channels for a Rgb profile"))"},
        {"unknown space takes any input count", "prtr", "abcd", "Lab ", "A2B0", Mft::identity(true, 5, 3, 2), "ok"},
        {"unknown space takes any output count", "prtr", "abcd", "Lab ", "B2A0", Mft::identity(true, 3, 1, 2), "ok"},
        {"device link: PCS field names the output space", "link", "RGB ", "CMYK", "A2B0", Mft::identity(true, 3, 4, 2),
         "ok"},
        {"device link with the wrong output count", "link", "RGB ", "CMYK", "A2B0", Mft::identity(true, 3, 3, 2),
         R"(Invalid("AToB tag has 3→3 channels for a Rgb profile"))"},
        {"Color(5) space", "prtr", "5CLR", "Lab ", "A2B0", Mft::identity(true, 4, 3, 2),
         R"(Invalid("AToB tag has 4→3 channels for a Color(5) profile"))"},
    };
    // For a 'link' profile the PCS field gives the output space, so RGB to CMYK needs 3→4; '5CLR'
    // needs 5 inputs, so 4 fails.
    for (const auto& c : cases) {
        fixture::Profile f;
        f.device_class = c.device_class;
        f.color_space = c.space;
        f.pcs = c.pcs;
        f.add(c.tag, c.lut.build());
        EXPECT_EQ(diagnostic(parse(f.build())), c.diagnostic) << c.what;
    }
}

TEST(ProfileCopies, ShareTheirBytes) {
    fixture::Profile f;
    f.add("desc", fixture::desc("shared"));
    auto r = parse(f.build());
    ASSERT_TRUE(r.ok());
    // Copying a Profile shares raw_icc: both copies point at one byte buffer.
    const cms::Profile a = r.value();
    const cms::Profile b = a;
    EXPECT_EQ(a.raw_icc.get(), b.raw_icc.get());
    EXPECT_EQ(b.description, "shared");
}
