/*
 * Checks how image errors and colour-engine errors become the single line the command prints. Each
 * step's mapping puts its own wording in front of an ImageError, except encoder failures, which
 * pass through unchanged. Engine errors are prefixed in their printed form, and value_or_fail
 * either returns a Result's value or throws Failure carrying the mapped line.
 */
#include <gtest/gtest.h>

#include <string>

#include "velink/src/ErrorLines.h"

namespace velink {
namespace {

using codecs::ImageError;

// The image files report in their own terms; the user's line is made here.
TEST(ErrorLines, ImageErrorsInTheUsersWords) {
    const struct {
        const char* step;
        // A pointer to the step's mapping function lets one table cover the input, output and
        // profile steps.
        std::string (*line)(const ImageError&);
        ImageError error;
        std::string expected;
    } cases[] = {
        {"input", input_line, ImageError::read_failed("No such file or directory"),
         "입력을 읽을 수 없습니다: No such file or directory"},
        {"input", input_line, ImageError::unrecognized(), "이미지를 열 수 없습니다: unrecognized image format"},
        {"input", input_line, ImageError::malformed("PNG", "file is truncated"),
         "이미지를 열 수 없습니다: PNG: malformed data: file is truncated"},
        {"input", input_line, ImageError::limit_exceeded("image is 300000 pixels wide"),
         "이미지를 열 수 없습니다: limit exceeded: image is 300000 pixels wide"},
        {"input", input_line, ImageError::not_rgb8(), "8비트 RGB/RGBA 이미지만 받습니다 (Velmora 결과 PNG)"},
        {"output", output_line, ImageError::write_failed("No space left on device"),
         "저장할 수 없습니다: No space left on device"},
        // The writers' own failures are shown as they are.
        {"output", output_line, ImageError::encode_failed("TIFF", "not enough memory"),
         "TIFF: encode failed: not enough memory"},
        {"profile", profile_file_line, ImageError::read_failed("Is a directory"),
         "프로필을 읽을 수 없습니다: Is a directory"},
        {"profile", profile_file_line, ImageError::limit_exceeded("the file is larger than 4096 bytes"),
         "프로필을 읽을 수 없습니다: limit exceeded: the file is larger than 4096 bytes"},
    };
    // On a mismatch, the raw error text is printed next to the step.
    for (const auto& c : cases) EXPECT_EQ(c.line(c.error), c.expected) << c.step << ": " << c.error.text();
}

TEST(ErrorLines, EngineErrorsFollowTheStep) {
    EXPECT_EQ(engine_line("색 변환 준비 실패: ", cms::CmsError::unsupported("Cmyk profile without AToB tags")),
              "색 변환 준비 실패: Unsupported(\"Cmyk profile without AToB tags\")");
}

TEST(ErrorLines, ValueOrFailEndsTheRunWithTheLine) {
    // On success the value comes back and the mapping lambda's result is never used.
    EXPECT_EQ(value_or_fail(cms::Result<int>(7), [](const cms::CmsError&) { return std::string("unused"); }), 7);
    try {
        // An error Result makes value_or_fail throw Failure, and what() is exactly the line the
        // mapping function builds.
        value_or_fail(cms::Result<void, ImageError>(ImageError::not_rgb8()), input_line);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "8비트 RGB/RGBA 이미지만 받습니다 (Velmora 결과 PNG)");
    }
}

}  // namespace
}  // namespace velink
