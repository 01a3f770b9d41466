/*
 * Checks how parse_profile turns a text tag filed under the desc signature into
 * Profile::description. Each case builds a one-tag fixture profile, parses it and compares the
 * string. The cases cover the desc, text and mluc types with cutting, trimming, UTF-8 and UTF-16
 * repair, language choice and broken layouts. A broken layout must give an empty string, not a
 * parse error.
 */
#include <gtest/gtest.h>

#include "cms/profile.h"
#include "icc_fixture.h"

using fixture::Bytes;

namespace {

// A failed parse fails the current test and also returns a marker that no case expects, so the
// table comparison fails as well.
std::string description_of(const Bytes& tag) {
    fixture::Profile f;
    f.add("desc", tag);
    const auto r = cms::parse_profile(f.build());
    EXPECT_TRUE(r.ok());
    return r.ok() ? r.value().description : "<error>";
}

}  // namespace

TEST(TextTags, Decoding) {
    Bytes mluc_odd = fixture::mluc({{"en", u"Hi"}});
    // After the 16-byte mluc header, this is the low byte of the first record's big-endian length.
    // The value 5 means two whole UTF-16 units and half of a third, and the pushed zero gives that
    // fifth byte room inside the tag.
    mluc_odd[16 + 4 + 3] = 5;  // odd byte length: the last half unit is dropped
    mluc_odd.push_back(0);
    Bytes mluc_outside = fixture::mluc({{"en", u"Hi"}});
    // Points the first record's string at offset 100, well past the end of this short tag.
    fixture::set32(mluc_outside, 16 + 8, 100);
    Bytes mluc_bad_record_size = fixture::mluc({{"de", u"Hallo"}, {"en", u"Hello"}});
    // The first record is still used, so a record size that overruns ends the scan without
    // discarding what was already found.
    fixture::set32(mluc_bad_record_size, 12, 0x10000);  // second record lies beyond the tag
    Bytes mluc_no_room = fixture::mluc({{"en", u"Hi"}});
    // Leaves the tag one byte short of its first 12-byte record.
    mluc_no_room.resize(16 + 11);
    Bytes desc_count_too_large = fixture::desc("abc", 500);
    // The split literals stop a hex escape from swallowing the next letter, since xFFb would be
    // read as one escape. Each bad sequence becomes U+FFFD, which is EF BF BD in UTF-8.
    Bytes text_invalid = fixture::text("a\xFF"
                                       "b\xE2\x82");

    struct Case {
        const char* what;
        Bytes tag;
        std::string text;
    };
    // The hand-written short tags hold fewer bytes than their fixed headers need: 11 for desc, 8
    // for mluc and 2 for the type signature itself.
    const Case cases[] = {
        {"desc", fixture::desc("sRGB IEC61966-2.1"), "sRGB IEC61966-2.1"},
        {"desc cut at NUL", fixture::desc(std::string("ab\0cd", 5)), "ab"},
        {"desc trimmed", fixture::desc("  padded \t"), "padded"},
        {"desc count beyond the tag", desc_count_too_large, ""},
        {"desc header short", {'d', 'e', 's', 'c', 0, 0, 0, 0, 0, 0, 0}, ""},
        {"text", fixture::text("Copyright (c) someone"), "Copyright (c) someone"},
        {"text invalid UTF-8", text_invalid,
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"mluc en preferred", fixture::mluc({{"de", u"Hallo"}, {"en", u"Hello"}, {"fr", u"Bonjour"}}), "Hello"},
        {"mluc first without en", fixture::mluc({{"de", u"Hallo"}, {"fr", u"Bonjour"}}), "Hallo"},
        {"mluc first en of several", fixture::mluc({{"en", u"One"}, {"en", u"Two"}}), "One"},
        {"mluc Korean", fixture::mluc({{"ko", u"색 공간"}}), "색 공간"},
        {"mluc surrogate pair", fixture::mluc({{"en", u"\U0001F600"}}), "\U0001F600"},
        {"mluc unpaired surrogate", fixture::mluc({{"en", std::u16string(u"a") + char16_t(0xD800) + u"b"}}),
         "a\xEF\xBF\xBD"
         "b"},
        {"mluc trailing NULs and spaces", fixture::mluc({{"en", std::u16string(u" x ") + char16_t(0) + char16_t(0)}}),
         "x"},
        {"mluc odd length", mluc_odd, "Hi"},
        {"mluc string outside the tag", mluc_outside, ""},
        {"mluc examination stops at a record that does not fit", mluc_bad_record_size, "Hallo"},
        {"mluc record does not fit", mluc_no_room, ""},
        {"mluc header short", {'m', 'l', 'u', 'c', 0, 0, 0, 0}, ""},
        {"other type", fixture::xyz(1, 1, 1), ""},
        {"too short for a type", {'d', 'e'}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(description_of(c.tag), c.text) << c.what;
}

TEST(TextTags, ManyRecordsExamineAtMost256) {
    // Only records 0 to 255 are examined. An en record at index 299 is never seen, so the first
    // record wins, while one at index 255 is still chosen.
    std::vector<fixture::MlucRecord> records(300, {"de", u"x"});
    records[299] = {"en", u"late"};
    EXPECT_EQ(description_of(fixture::mluc(records)), "x");
    records[255] = {"en", u"in time"};
    EXPECT_EQ(description_of(fixture::mluc(records)), "in time");
}

TEST(TextTags, CopyrightAndDescriptionTogether) {
    fixture::Profile f;
    f.add("cprt", fixture::text("No copyright")).add("desc", fixture::mluc({{"en", u"Name"}}));
    const auto r = cms::parse_profile(f.build());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().description, "Name");
    EXPECT_EQ(r.value().copyright, "No copyright");
}
