#include <gtest/gtest.h>

#include <filesystem>

#include "codecs/file/read_file.h"
#include "tests/support/image_fixtures.h"

namespace {

using fixtures::Bytes;

// An endless device or a huge file stops being read past the limit; a file
// of exactly the limit is read whole.
TEST(ReadFile, ReadingStopsPastTheLimit) {
    fixtures::TempDir dir;
    const std::filesystem::path big = dir / "big";
    fixtures::write_bytes(big, Bytes(5000, 'x'));
    const codecs::ImageError too_large = codecs::ImageError::limit_exceeded("the file is larger than 4096 bytes");
    for (const std::filesystem::path& path : {std::filesystem::path("/dev/zero"), big}) {
        SCOPED_TRACE(path.string());
        const auto read = codecs::read_file(path, 4096);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), too_large);
        EXPECT_EQ(read.error().text(), "limit exceeded: the file is larger than 4096 bytes");
    }
    const auto whole = codecs::read_file(big, 5000);
    ASSERT_TRUE(whole.ok()) << whole.error().text();
    EXPECT_EQ(*whole, Bytes(5000, 'x'));
}

}  // namespace
