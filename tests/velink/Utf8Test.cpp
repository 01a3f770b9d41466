#include <gtest/gtest.h>

#include <string>

#include "velink/src/Utf8.h"

namespace velink {
namespace {

TEST(Utf8, AcceptsWellFormedTextAndRejectsMalformedSequences) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain/ascii.png", true},
        {"결과 사진.png", true},
        {"\xF0\x9F\x96\xA8", true},  // U+1F5A8, four bytes
        {"\xEF\xBF\xBF", true},      // U+FFFF
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\xFF", false},
        {"abc\x80", false},               // stray continuation byte
        {"\xC3", false},                  // cut short at the end
        {"\xE2\x82x", false},             // cut short in the middle
        {"\xC0\xAF", false},              // overlong "/"
        {"\xE0\x80\xAF", false},          // overlong "/"
        {"\xED\xA0\x80", false},          // surrogate
        {"\xF4\x90\x80\x80", false},      // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},  // five-byte form
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace velink
