/*
 * Checks that each AppError factory sets the matching kind and that description(), what() and
 * errorDescription all give the same user message, and that equality compares kind and argument
 * together. Other exception types keep their own text in errorDescription.
 */
#include "Velmora/Basics/AppError.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace velmora;

namespace {

TEST(AppErrorTest, DescriptionsAreTheUsersMessages) {
    struct Row {
        AppError error;
        AppError::Kind kind;
        const char* description;
    };
    const Row rows[] = {
        {AppError::toolMissing("velink"), AppError::Kind::toolMissing, "velink 실행 파일을 찾을 수 없어요."},
        {AppError::toolFailed("vtracer"), AppError::Kind::toolFailed, "vtracer 처리 중 문제가 생겼어요."},
        {AppError::toolMessage("프로파일이 CMYK가 아니에요."), AppError::Kind::toolMessage,
         "프로파일이 CMYK가 아니에요."},
        {AppError::cannotOpen(), AppError::Kind::cannotOpen, "이미지를 열 수 없어요."},
        {AppError::cannotSave(), AppError::Kind::cannotSave, "파일을 저장할 수 없어요."},
        {AppError::noSubject(), AppError::Kind::noSubject, "배경과 구분되는 피사체를 찾지 못했어요."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(row.error.kind(), row.kind);
        EXPECT_EQ(row.error.description(), QString::fromUtf8(row.description));
        // what() is compared as the UTF-8 bytes, description() as a QString decoded from them.
        EXPECT_STREQ(row.error.what(), row.description);
        EXPECT_EQ(errorDescription(row.error), QString::fromUtf8(row.description));
    }
    EXPECT_EQ(AppError::toolFailed("a"), AppError::toolFailed("a"));
    EXPECT_NE(AppError::toolFailed("a"), AppError::toolFailed("b"));
    // Same argument but a different kind: not equal.
    EXPECT_NE(AppError::toolFailed("a"), AppError::toolMissing("a"));
}

TEST(AppErrorTest, OtherFailuresKeepTheirOwnText) {
    EXPECT_EQ(errorDescription(PlatformError("/tmp/x: 권한 없음")), QString::fromUtf8("/tmp/x: 권한 없음"));
    EXPECT_EQ(errorDescription(std::runtime_error("disk full")), "disk full");
}

}  // namespace
