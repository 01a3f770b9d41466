/*
 * Checks which profile choose_source_profile keeps. The embedded ICC bytes are used only when they
 * form a whole RGB profile. Gray, CMYK, corrupt, truncated or missing ones fall back to the
 * built-in sRGB profile, which is recognised by its description. Each case runs under its own
 * trace name, so a failure names the input.
 */
#include <gtest/gtest.h>

#include <string>

#include "cms/builtin.h"
#include "tests/support/image_fixtures.h"
#include "velink/src/SourceProfile.h"

namespace velink {
namespace {

using fixtures::Bytes;

TEST(SourceProfile, TheEmbeddedProfileOnlyForThreeChannelColour) {
    const std::string srgb_name(cms::builtin_description(cms::BuiltinProfile::Srgb));
    const Bytes adobe = fixtures::read_bytes("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    struct Case {
        const char* name;
        std::optional<Bytes> icc;
        bool embedded_used;
    } cases[] = {
        {"rgb profile", adobe, true},
        {"no profile", std::nullopt, false},
        {"gray profile", fixtures::gray_icc(), false},
        {"cmyk profile", fixtures::cmyk_icc(), false},
        {"corrupt profile", fixtures::corrupt_icc(), false},
        {"truncated rgb profile", Bytes(adobe.begin(), adobe.begin() + 100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cms::Profile profile = choose_source_profile(c.icc);
        // Every outcome, the fallback included, must carry raw ICC bytes. Both branches below
        // depend on that: the first dereferences them and the second trusts the profile they came
        // with.
        ASSERT_TRUE(profile.raw_icc);
        if (c.embedded_used) {
            EXPECT_EQ(*profile.raw_icc, *c.icc);
        } else {
            EXPECT_EQ(profile.description, srgb_name);
        }
    }
}

}  // namespace
}  // namespace velink
