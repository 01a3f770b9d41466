// Synthesising the printer profile takes seconds; these tests are labelled slow.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cms/builtin_coated.h"
#include "cms/synth.h"
#include "cms/write.h"

namespace cms {
namespace {

TEST(CoatedCmykSynthesis, ReproducesTheStoredBytes) {
    // Writes the synthesised profile and compares it byte by byte with the stored one. It counts
    // the differing bytes and keeps the first index for the message.
    const std::vector<uint8_t> fresh = write_profile(synthesize_coated_cmyk());
    const auto stored = stored_coated_cmyk_icc();
    ASSERT_EQ(fresh.size(), stored.size());
    std::size_t differing = 0, first = fresh.size();
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (fresh[i] != stored[i]) {
            ++differing;
            first = std::min(first, i);
        }
    }
    EXPECT_EQ(differing, 0u) << "first difference at byte " << first
                             << "; rebuild the stored profile with the regenerate_coated_cmyk target";
}

TEST(CoatedCmykSynthesis, UnreadableStoredBytesFallBackToSynthesis) {
    const auto stored = stored_coated_cmyk_icc();
    // Keeps at most the first 100 bytes, which cannot parse, so load_coated_cmyk must synthesise
    // instead. The result's raw bytes must equal the stored profile, and its description, white
    // and tables must match a normal load.
    std::vector<uint8_t> damaged(stored.begin(), stored.begin() + std::min<std::size_t>(stored.size(), 100));
    const Profile fallback = load_coated_cmyk(damaged);
    ASSERT_TRUE(fallback.raw_icc);
    EXPECT_TRUE(std::equal(fallback.raw_icc->begin(), fallback.raw_icc->end(), stored.begin(), stored.end()));
    const Profile normal = load_coated_cmyk(stored);
    EXPECT_EQ(fallback.description, normal.description);
    EXPECT_EQ(fallback.media_white, normal.media_white);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fallback.a_to_b[i], normal.a_to_b[i]);
        EXPECT_EQ(fallback.b_to_a[i], normal.b_to_a[i]);
    }
}

}  // namespace
}  // namespace cms
