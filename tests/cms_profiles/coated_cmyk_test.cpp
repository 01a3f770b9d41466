/*
 * Checks the stored coated CMYK profile at two levels. The first is its raw header and tag table,
 * read big-endian straight from the bytes. The second is the parsed Profile: fields, table kinds,
 * grid sizes and chosen nodes compared as 16-bit integers. It also checks that the ink limit holds
 * at every node of two output tables, and that builtin_profile returns one shared profile whose
 * raw bytes equal the stored ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "cms/builtin.h"
#include "cms/builtin_coated.h"
#include "cms/synth.h"
#include "cms/write.h"

namespace cms {
namespace {

// ICC stores integers big-endian, so bytes 00 00 00 09 read as 9.
uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
// Clamps to 0..1 and rounds half up to 16 bits, so 0.5 gives floor(32767.5 + 0.5) = 32768. Nodes
// then compare as exact integers, not floats.
uint32_t unorm16(float v) { return static_cast<uint32_t>(std::floor(std::clamp(double(v), 0.0, 1.0) * 65535.0 + 0.5)); }

// Returns an empty Profile after recording the failure. Later assertions on its tables then fail
// instead of reading absent data.
Profile stored_profile() {
    auto parsed = parse_profile(stored_coated_cmyk_icc());
    if (!parsed.ok()) {
        ADD_FAILURE() << "stored bytes do not parse: " << parsed.error();
        return {};
    }
    return std::move(parsed).value();
}

TEST(StoredCoatedCmyk, TagTableSharesIdenticalTables) {
    const std::span<const uint8_t> b = stored_coated_cmyk_icc();
    ASSERT_GT(b.size(), 200000u) << "the build carries no stored profile";
    // The header's first field is the declared profile size and must equal the byte count. Fields
    // at 12, 16 and 20 are the class, the colour space and the PCS.
    EXPECT_EQ(be32(b, 0), b.size());
    EXPECT_EQ(be32(b, 12), sig4("prtr"));
    EXPECT_EQ(be32(b, 16), sig4("CMYK"));
    EXPECT_EQ(be32(b, 20), sig4("Lab "));
    ASSERT_EQ(be32(b, 128), 9u);
    const char* order[] = {"desc", "cprt", "wtpt", "A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2"};
    std::set<uint32_t> blocks;
    uint32_t first = UINT32_MAX;
    // Tag entries start at 132 and take 12 bytes each: signature, offset and size.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[132 + 12 * i]), 4), order[i]);
        const uint32_t offset = be32(b, 132 + 12 * i + 4);
        blocks.insert(offset);
        first = std::min(first, offset);
    }
    // The three A2B tags share one block and B2A0 shares with B2A2, which leaves six distinct
    // blocks for nine tags. The first block sits at 132 + 9 * 12 = 240, right after the table.
    EXPECT_EQ(blocks.size(), 6u);
    EXPECT_EQ(first, 240u);
    const auto offset = [&](int i) { return be32(b, 132 + 12 * i + 4); };
    EXPECT_EQ(offset(3), offset(4));
    EXPECT_EQ(offset(3), offset(5));
    EXPECT_EQ(offset(6), offset(8));
    EXPECT_NE(offset(6), offset(7));
}

TEST(StoredCoatedCmyk, ProfileEssentials) {
    const Profile p = stored_profile();
    EXPECT_EQ(p.description, "Tarnwick Coated CMYK (synthetic, 300% TAC, medium GCR)");
    EXPECT_EQ(p.profile_class.kind, ProfileClassKind::Output);
    EXPECT_EQ(p.color_space.kind, ColorSpaceKind::Cmyk);
    EXPECT_TRUE(p.pcs_is_lab);
    EXPECT_EQ(p.version_major, 4);
    EXPECT_EQ(p.version_minor, 0x30);
    // The media white is compared exactly, as s15Fixed16 values divided by 65536.
    EXPECT_EQ(p.media_white, (Xyz{55366 / 65536.0, 57422 / 65536.0, 48868 / 65536.0}));
    EXPECT_FALSE(p.colorants || p.rgb_trc || p.gray_trc || p.black_point);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(p.a_to_b[i] && p.b_to_a[i]);
        EXPECT_EQ(p.a_to_b[i]->kind, LutKind::Lut16);
        // stages[1] is the CLUT of each table: 11 nodes on each of four ink axes forward, and 21
        // on each of three Lab axes backward.
        EXPECT_EQ(p.a_to_b[i]->stages[1].clut->grid(), (std::vector<uint32_t>(4, 11)));
        EXPECT_EQ(p.b_to_a[i]->stages[1].clut->grid(), (std::vector<uint32_t>(3, 21)));
    }
}

TEST(StoredCoatedCmyk, NodesOfTheTables) {
    const Profile p = stored_profile();
    ASSERT_TRUE(p.a_to_b[0] && p.b_to_a[0] && p.b_to_a[1]);
    const auto& a2b = *p.a_to_b[0]->stages[1].clut;
    // Index 10 on the first axis with the others at 0 is the node for full first ink alone.
    const std::size_t cyan = 10 * a2b.strides()[0];
    EXPECT_EQ(unorm16(a2b.samples()[cyan]), 37992u);
    EXPECT_EQ(unorm16(a2b.samples()[cyan + 1]), 22869u);
    EXPECT_EQ(unorm16(a2b.samples()[cyan + 2]), 19868u);

    using Q = std::array<uint32_t, 4>;
    // Strides give the flat offset of node (l, a, b), and the four values from there are that
    // node's inks.
    const auto node = [](const Clut& clut, int l, int a, int b) {
        const std::size_t at = l * clut.strides()[0] + a * clut.strides()[1] + b * clut.strides()[2];
        return Q{unorm16(clut.samples()[at]), unorm16(clut.samples()[at + 1]), unorm16(clut.samples()[at + 2]),
                 unorm16(clut.samples()[at + 3])};
    };
    const Clut& colorimetric = *p.b_to_a[1]->stages[1].clut;
    const Clut& perceptual = *p.b_to_a[0]->stages[1].clut;
    // The top lightness node at the middle of both a and b takes no ink. At a = 0 the colorimetric
    // table inks, while the perceptual one does not.
    EXPECT_EQ(node(colorimetric, 20, 10, 10), (Q{0, 0, 0, 0}));
    EXPECT_EQ(node(colorimetric, 20, 10, 0), (Q{65535, 4425, 0, 0}));
    EXPECT_EQ(node(perceptual, 20, 10, 0), (Q{0, 0, 0, 0}));
    // The ink limit holds everywhere in both tables, up to the 16-bit rounding of four inks.
    for (const Clut* t : {&colorimetric, &perceptual}) {
        for (std::size_t i = 0; i < t->samples().size(); i += 4) {
            const auto& s = t->samples();
            // The allowance is 3.0 plus half a 16-bit step for each of four rounded inks, plus
            // float slack.
            ASSERT_LE(s[i] + s[i + 1] + s[i + 2] + s[i + 3], 3.0f + 4 * 0.5f / 65535.0f + 1e-6f) << i;
        }
    }
}

TEST(StoredCoatedCmyk, BuiltinIsTheStoredProfileSharedOnce) {
    const Profile& first = builtin_profile(BuiltinProfile::CoatedCmyk);
    const Profile& second = builtin_profile(BuiltinProfile::CoatedCmyk);
    // Two calls return the same object, not two copies.
    EXPECT_EQ(&first, &second);
    ASSERT_TRUE(first.raw_icc);
    const auto stored = stored_coated_cmyk_icc();
    EXPECT_TRUE(std::equal(first.raw_icc->begin(), first.raw_icc->end(), stored.begin(), stored.end()));
}

}  // namespace
}  // namespace cms
