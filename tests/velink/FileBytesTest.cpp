/*
 * Checks that read_file_bytes returns either the file's bytes or an error text, and that it stops
 * at its byte limit. A 5000-byte file and /dev/zero both fail at 4096, while the same file reads
 * whole at a limit of 5000, so a file exactly at the limit is accepted.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <variant>

#include "velink/src/FileBytes.h"

namespace velink {
namespace {

// An endless device or a huge file stops being read past the limit.
TEST(FileBytes, ReadingStopsPastTheLimit) {
    const std::string big = ::testing::TempDir() + "/velink-file-bytes-big";
    std::FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 5000; ++i) std::fputc('x', f);
    std::fclose(f);
    const std::string expected = "limit exceeded: the file is larger than 4096 bytes";
    // /dev/zero never ends, so only the limit can stop this read.
    for (const std::string& path : {std::string("/dev/zero"), big}) {
        SCOPED_TRACE(path);
        const auto read = read_file_bytes(path, 4096);
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        EXPECT_EQ(std::get<std::string>(read), expected);
    }
    const auto whole = read_file_bytes(big, 5000);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(whole));
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(whole).size(), 5000u);
    std::remove(big.c_str());
}

}  // namespace
}  // namespace velink
