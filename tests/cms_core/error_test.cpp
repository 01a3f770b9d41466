/*
 * Checks the text the library produces for errors and signatures. CmsError diagnostics must use
 * the exact variant-and-escaped-message form, and Result must hold either a value or an error.
 * Color-space and profile-class signatures must map to names and channel counts and back to the
 * same signature. Signature text and white-point numbers must be formatted exactly as expected.
 */
#include <gtest/gtest.h>

#include "cms/color_space.h"
#include "cms/error.h"
#include "cms/profile.h"

using cms::CmsError;

TEST(CmsErrorDiagnostic, VariantsAndEscaping) {
    struct Case {
        CmsError error;
        const char* diagnostic;
    };
    const Case cases[] = {
        {CmsError::truncated(), "Truncated"},
        {CmsError::bad_signature(), "BadSignature"},
        {CmsError::invalid("CLUT too large"), R"(Invalid("CLUT too large"))"},
        {CmsError::unsupported("curve type abcd"), R"(Unsupported("curve type abcd"))"},
        {CmsError::invalid("AToB tag has 3→3 channels for a Cmyk profile"),
         R"(Invalid("AToB tag has 3→3 channels for a Cmyk profile"))"},
        {CmsError::unsupported(R"(curve type a"b\)"), R"(Unsupported("curve type a\"b\\"))"},
        {CmsError::unsupported("curve type \n\t\r\x01"), R"(Unsupported("curve type \n\t\r\u{1}"))"},
        {CmsError::unsupported(std::string("LUT type \0\x1f\x7f", 12)), R"(Unsupported("LUT type \0\u{1f}\u{7f}"))"},
        {CmsError::unsupported("curve type \xC2\x85 \xEF\xBF\xBD\xED\x95\x9C"),
         "Unsupported(\"curve type \\u{85} \xEF\xBF\xBD\xED\x95\x9C\")"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.diagnostic(), c.diagnostic);
}

TEST(CmsErrorDiagnostic, ResultCarriesValueOrError) {
    cms::Result<int> good = 7;
    cms::Result<int> bad = CmsError::invalid("x");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 7);
    ASSERT_FALSE(bad.ok());
    // Errors compare by both variant and message, so the same message under another variant is
    // unequal.
    EXPECT_EQ(bad.error(), CmsError::invalid("x"));
    EXPECT_NE(bad.error(), CmsError::unsupported("x"));
}

TEST(ColorSpaceNames, SignaturesChannelsAndNames) {
    struct Case {
        const char* sig;
        const char* name;
        uint32_t channels;
    };
    // An nCLR signature maps to Color(n), where n is a hex digit from 2 to F. 1CLR, GCLR and
    // lowercase aCLR fall outside that set, so they are Unknown with zero channels and the raw
    // signature printed in decimal.
    const Case cases[] = {
        {"XYZ ", "Xyz", 3},
        {"Lab ", "Lab", 3},
        {"Luv ", "Luv", 3},
        {"YCbr", "YCbCr", 3},
        {"Yxy ", "Yxy", 3},
        {"RGB ", "Rgb", 3},
        {"GRAY", "Gray", 1},
        {"HSV ", "Hsv", 3},
        {"HLS ", "Hls", 3},
        {"CMYK", "Cmyk", 4},
        {"CMY ", "Cmy", 3},
        {"2CLR", "Color(2)", 2},
        {"9CLR", "Color(9)", 9},
        {"ACLR", "Color(10)", 10},
        {"FCLR", "Color(15)", 15},
        {"abcd", "Unknown(1633837924)", 0},
        {"1CLR", "Unknown(826494034)", 0},
        {"GCLR", "Unknown(1195592786)", 0},
        {"aCLR", "Unknown(1631800402)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sig);
        // sig4 takes a reference to a five-char array, so each four-character literal pointer,
        // with its NUL, is reinterpreted as one.
        const uint32_t sig = cms::sig4(reinterpret_cast<const char(&)[5]>(*c.sig));
        const cms::ColorSpace space = cms::ColorSpace::from_signature(sig);
        EXPECT_EQ(cms::to_string(space), c.name);
        EXPECT_EQ(cms::channel_count(space), c.channels);
        // The signature survives the round trip even for unknown spaces.
        EXPECT_EQ(space.signature(), sig);
    }
}

TEST(ProfileClassNames, SignaturesAndNames) {
    struct Case {
        const char* sig;
        const char* name;
    };
    const Case cases[] = {
        {"scnr", "Input"},      {"mntr", "Display"},  {"prtr", "Output"},     {"link", "DeviceLink"},
        {"spac", "ColorSpace"}, {"abst", "Abstract"}, {"nmcl", "NamedColor"}, {"abcd", "Unknown(1633837924)"},
    };
    for (const auto& c : cases) {
        const uint32_t sig = cms::sig4(reinterpret_cast<const char(&)[5]>(*c.sig));
        const auto cls = cms::ProfileClass::from_signature(sig);
        EXPECT_EQ(cms::to_string(cls), c.name);
        EXPECT_EQ(cls.signature(), sig);
    }
}

TEST(SignatureText, InvalidUtf8BecomesReplacement) {
    EXPECT_EQ(cms::signature_text(cms::sig4("mft2")), "mft2");
    // Signature bytes that do not form valid UTF-8 become the replacement character, while valid
    // multibyte sequences are kept.
    EXPECT_EQ(cms::signature_text(0xFF616263u), "\xEF\xBF\xBD"
                                                "abc");
    EXPECT_EQ(cms::signature_text(0xC3A96162u), "\xC3\xA9"
                                                "ab");  // é is valid UTF-8
}

TEST(WhitePointText, ShortestExactWithFractionalDigit) {
    // Numbers use the shortest decimal that is exact and always keep a fractional digit, so 1
    // prints as 1.0. A tiny value such as 1/65536 is written out in full rather than in exponent
    // form.
    EXPECT_EQ(cms::format_white({0.9642, 1.0, 0.8249}), "[0.9642, 1.0, 0.8249]");
    EXPECT_EQ(cms::format_white({0.0, 0.0, 0.0}), "[0.0, 0.0, 0.0]");
    EXPECT_EQ(cms::format_white({-0.5, 2.0, 1.0 / 65536.0}), "[-0.5, 2.0, 0.0000152587890625]");
    EXPECT_EQ(cms::format_number(63190.0 / 65536.0), "0.964202880859375");
}
