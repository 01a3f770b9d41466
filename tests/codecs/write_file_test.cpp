/*
 * Checks codecs::write_file on files it creates, replaces and cannot write. With the umask set to
 * 022, a new file must get mode 0644. Later writes must replace the whole contents, even with no
 * bytes. Every failure must return ImageError::write_failed carrying the system's own error text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "codecs/output/write_file.h"
#include "tests/support/image_fixtures.h"

namespace {

using fixtures::Bytes;

TEST(WriteFile, CreatesOrTruncatesWithPermissionsFromTheUmask) {
    fixtures::TempDir dir;
    const auto path = dir / "out.tif";
    // The umask is put back right after the first write, so the rest of the test process keeps its
    // own mask.
    const mode_t old_mask = ::umask(022);
    ASSERT_TRUE(codecs::write_file(path, Bytes(1000, 1)).ok());
    ::umask(old_mask);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // Writing 3 bytes over the earlier 1000 must leave exactly 3, so the file is truncated rather
    // than overwritten in place.
    ASSERT_TRUE(codecs::write_file(path, Bytes{1, 2, 3}).ok());
    EXPECT_EQ(fixtures::read_bytes(path), (Bytes{1, 2, 3}));
    ASSERT_TRUE(codecs::write_file(path, Bytes{}).ok());
    EXPECT_TRUE(fixtures::read_bytes(path).empty());
}

TEST(WriteFile, FailuresCarryTheSystemText) {
    fixtures::TempDir dir;
    // The failures come from three places: a parent directory that does not exist, a path that is
    // itself a directory, and /dev/full, which opens but refuses the data.
    struct Case {
        std::filesystem::path path;
        std::string system_text;
    } cases[] = {
        {dir / "missing" / "out.tif", "No such file or directory"},
        {dir.path(), "Is a directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        auto written = codecs::write_file(c.path, Bytes(10, 0));
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error(), codecs::ImageError::write_failed(c.system_text));
    }
}

}  // namespace
