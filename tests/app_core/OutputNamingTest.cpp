// Result names, result folders, temporary folders.
#include "TestSupport.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/Basics/WorkFolder.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace velmora;

namespace {

void touch(const QString& path) { ASSERT_TRUE(writeBytes(path, "x")); }

class OutputNamingTest : public testing::Test {
protected:
    QTemporaryDir dir = scratchDir();
    QString source = dir.filePath("photo.jpg");
    QString in(const QString& name) const { return dir.filePath(name); }
};

// A result name is the source's stem, the suffix and the new extension. When that name is taken, "
// 2", " 3" and so on go before the extension. The counter starts at 2.
TEST_F(OutputNamingTest, CounterFindsTheFirstFreeName) {
    touch(source);
    // Only the source needs to exist. The result lands beside it because the scratch folder is not
    // a temporary one.
    EXPECT_EQ(ImageFile::outputURL(source, "_A4", "png"), in("photo_A4.png"));
    touch(in("photo_A4.png"));
    // photo_A4.png now exists, so the plain name is rejected and the next candidate, "photo_A4
    // 2.png", is free.
    EXPECT_EQ(ImageFile::outputURL(source, "_A4", "png"), in("photo_A4 2.png"));
    touch(in("photo_A4 2.png"));
    EXPECT_EQ(ImageFile::outputURL(source, "_A4", "png"), in("photo_A4 3.png"));
    // A freed name is used again.
    QFile::remove(in("photo_A4.png"));
    // "photo_A4 2.png" and "photo_A4 3.png" still exist, yet the plain name comes back. The search
    // takes the lowest free candidate, not the one after the highest number in use.
    EXPECT_EQ(ImageFile::outputURL(source, "_A4", "png"), in("photo_A4.png"));
    // Other extensions and suffixes do not collide.
    EXPECT_EQ(ImageFile::outputURL(source, "_A4", "tif"), in("photo_A4.tif"));
    // A different suffix changes the stem, so the existing photo_A4 files do not count here.
    EXPECT_EQ(ImageFile::outputURL(source, "_x2", "png"), in("photo_x2.png"));
}

// Companion extensions are checked together with the main one. A candidate is taken when either
// stem.png or stem.pdf exists.
TEST_F(OutputNamingTest, CompanionsReserveTheNameToo) {
    touch(source);
    touch(in("photo_A4.pdf"));
    // Without the companion list, the existing photo_A4.pdf is ignored and the plain name is
    // returned.
    EXPECT_EQ(ImageFile::outputURL(source, "_A4", "png"), in("photo_A4.png"));
    EXPECT_EQ(ImageFile::outputURL(source, "_A4", "png", {"pdf"}), in("photo_A4 2.png"));
    touch(in("photo_A4 2.png"));
    // Candidate 2 is blocked by the png and the plain name by the pdf, so 3 is chosen.
    EXPECT_EQ(ImageFile::outputURL(source, "_A4", "png", {"pdf"}), in("photo_A4 3.png"));
    // A folder or a dangling link holds a name as well as a file does.
    QDir(dir.path()).mkdir("photo_A4 3.png");
    QFile::link(in("gone"), in("photo_A4 4.pdf"));
    // Candidate 3 is blocked by a folder and 4 by a dangling pdf link, which leaves 5. The check
    // must see the link itself, since its target does not exist.
    EXPECT_EQ(ImageFile::outputURL(source, "_A4", "png", {"pdf"}), in("photo_A4 5.png"));
}

// Only the text after the last dot is stripped. A name that starts with its only dot keeps it
// whole, so ".png" becomes ".png_A4.png".
TEST_F(OutputNamingTest, OnlyTheLastExtensionIsRemoved) {
    struct Row {
        const char* source;
        const char* expected;
    };
    const Row rows[] = {
        {"archive.tar.gz", "archive.tar_A4.png"},
        {"no-extension", "no-extension_A4.png"},
        {"사진 1.HEIC", "사진 1_A4.png"},
        // A leading dot is part of the name, as file managers show it.
        {".png", ".png_A4.png"},
        {".hidden.jpg", ".hidden_A4.png"},
    };
    for (const Row& row : rows) {
        // Labels each failure with the source name, so a failing row in the table can be told
        // apart from the others.
        SCOPED_TRACE(row.source);
        EXPECT_EQ(ImageFile::outputURL(in(QString::fromUtf8(row.source)), "_A4", "png"),
                  in(QString::fromUtf8(row.expected)));
    }
}

// The override replaces every other choice of folder. It even beats the Downloads fallback that a
// /tmp source would otherwise get, and the source need not exist.
TEST_F(OutputNamingTest, OverrideFolderTakesEveryResult) {
    QTemporaryDir elsewhere = scratchDir();
    ImageFile::setOutputDirectoryOverride(elsewhere.path());
    const QString url = ImageFile::outputURL("/tmp/whatever/photo.jpg", "_cutout", "png");
    // The override is process-wide state. It is cleared before the check so that later tests see
    // the default folder whatever the result.
    ImageFile::setOutputDirectoryOverride(std::nullopt);
    EXPECT_EQ(url, elsewhere.filePath("photo_cutout.png"));
}

// A private home so the Downloads folder of the test is its own.
class DownloadsTest : public testing::Test {
protected:
    // The member order matters. home must exist before the variables point into it, and downloads
    // is derived from it. The ScopedEnv members are destroyed before home is removed.
    QTemporaryDir home;
    ScopedEnv homeEnv{"HOME", QFile::encodeName(home.path())};
    // Moving the config folder into the private home keeps downloadsDir from reading the real
    // user's user-dirs.dirs.
    ScopedEnv configEnv{"XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config"))};
    QString downloads = home.filePath("Downloads");
};

// A source in the system temporary folder is sent to Downloads instead. outputURL also creates
// that folder, and the name counter works there too.
TEST_F(DownloadsTest, TemporarySourcesGetTheirResultsInDownloads) {
    QTemporaryDir temporary;  // in the system temporary folder
    const QString source = temporary.filePath("photo.jpg");
    touch(source);
    EXPECT_EQ(ImageFile::outputURL(source, "_A4", "png"), QDir(downloads).filePath("photo_A4.png"));
    EXPECT_TRUE(QFileInfo(downloads).isDir());
    touch(QDir(downloads).filePath("photo_A4.png"));
    EXPECT_EQ(ImageFile::outputURL(source, "_A4", "png"), QDir(downloads).filePath("photo_A4 2.png"));
}

// The parent folder "gone" does not exist, so there is nowhere beside the source to write. The
// result goes to Downloads even though the scratch folder itself is not temporary.
TEST_F(DownloadsTest, MissingSourceFolderFallsBackToDownloads) {
    QTemporaryDir dir = scratchDir();
    EXPECT_EQ(ImageFile::outputURL(dir.filePath("gone/photo.png"), "_x2", "png"),
              QDir(downloads).filePath("photo_x2.png"));
}

// The download entry in user-dirs.dirs is used, with $HOME expanded to the private home and a
// non-ASCII folder name kept as is.
TEST_F(DownloadsTest, TheUsersOwnDownloadsFolderIsHonoured) {
    QDir(home.path()).mkpath(".config");
    ASSERT_TRUE(writeBytes(home.filePath(".config/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/받은 파일\"\n"));
    EXPECT_EQ(ImageFile::downloadsDir(), home.filePath(QString::fromUtf8("받은 파일")));
}

// The system temporary folder, /tmp, /var/tmp and the XDG cache folder count as temporary. A match
// needs whole path components, so "/tmpdata" and "~/.cache-old" are not temporary.
TEST(IsTemporaryTest, TemporaryAndCacheFolders) {
    QTemporaryDir cacheHome;
    ScopedEnv cacheEnv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    QTemporaryDir dir = scratchDir();
    struct Row {
        QString path;
        bool temporary;
    };
    const Row rows[] = {
        {QDir::temp().filePath("x/photo.jpg"), true},
        {"/tmp/photo.jpg", true},
        {"/var/tmp/a/photo.jpg", true},
        {cacheHome.filePath("thumbnails/photo.jpg"), true},
        {dir.filePath("photo.jpg"), false},
        {"/home/kim/Pictures/photo.jpg", false},
        {"/tmpdata/photo.jpg", false},
        {QDir::home().filePath(".cache-old/photo.jpg"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(ImageFile::isTemporary(row.path), row.temporary);
    }
}

// The path is resolved through links before it is classified. This holds for a file that does not
// exist yet, so resolution cannot depend on the final file existing.
TEST(IsTemporaryTest, SymbolicLinksAreResolved) {
    QTemporaryDir temporary;
    QTemporaryDir dir = scratchDir();
    touch(temporary.filePath("photo.jpg"));
    ASSERT_TRUE(QFile::link(temporary.path(), dir.filePath("link")));
    EXPECT_TRUE(ImageFile::isTemporary(dir.filePath("link/photo.jpg")));
    EXPECT_TRUE(ImageFile::isTemporary(dir.filePath("link/not-yet.png")));
}

// Each call makes a new folder under $TMPDIR/Velmora. The folder is empty, including hidden
// entries, and is readable only by its owner.
TEST(MakeTempDirTest, NewPrivateEmptyFolders) {
    QTemporaryDir tmp = scratchDir();
    ScopedEnv tmpEnv("TMPDIR", QFile::encodeName(tmp.path()));
    const QString a = ImageFile::makeTempDir();
    const QString b = ImageFile::makeTempDir();
    EXPECT_NE(a, b);
    for (const QString& made : {a, b}) {
        EXPECT_TRUE(QFileInfo(made).isDir());
        EXPECT_EQ(QFileInfo(made).absolutePath(), tmp.filePath("Velmora"));
        EXPECT_TRUE(QDir(made).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
        // Masking with 0777 keeps only the permission bits, dropping the directory type bits from
        // st_mode.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // TMPDIR points at a scratch folder here, so isTemporary must follow TMPDIR rather than a
    // fixed /tmp.
    EXPECT_TRUE(ImageFile::isTemporary(a));
}

// When a link already sits at $TMPDIR/Velmora, it is not followed. A per-user folder named with
// the effective user id is used instead, and the link's target stays untouched.
TEST(MakeTempDirTest, ForeignSharedFolderIsNotUsed) {
    QTemporaryDir tmp = scratchDir();
    QTemporaryDir target = scratchDir();
    ScopedEnv tmpEnv("TMPDIR", QFile::encodeName(tmp.path()));
    // Someone left a link under the shared name.
    ASSERT_TRUE(QFile::link(target.path(), tmp.filePath("Velmora")));
    const QString made = ImageFile::makeTempDir();
    EXPECT_EQ(QFileInfo(made).absolutePath(), tmp.filePath(QStringLiteral("Velmora-%1").arg(::geteuid())));
    EXPECT_TRUE(QDir(target.path()).isEmpty());
}

// TMPDIR names a regular file, so no folder can be made under it. The failure surfaces as
// PlatformError rather than an empty path.
TEST(MakeTempDirTest, UncreatableFolderIsAPlatformError) {
    QTemporaryDir tmp = scratchDir();
    ASSERT_TRUE(writeBytes(tmp.filePath("file"), "x"));
    ScopedEnv tmpEnv("TMPDIR", QFile::encodeName(tmp.filePath("file")));
    EXPECT_THROW(ImageFile::makeTempDir(), PlatformError);
}

// The folder and all its contents go when the WorkFolder is destroyed, including nested folders. A
// link inside it is removed without following it.
TEST(WorkFolderTest, RemovedWithItsContentsOnEveryPath) {
    QTemporaryDir tmp = scratchDir();
    QTemporaryDir outside = scratchDir();
    ScopedEnv tmpEnv("TMPDIR", QFile::encodeName(tmp.path()));
    touch(outside.filePath("keep.txt"));
    QString made;
    {
        WorkFolder folder;
        made = folder.path();
        EXPECT_TRUE(QFileInfo(made).isDir());
        touch(folder.filePath("input.png"));
        QDir(made).mkpath("nested/deeper");
        touch(folder.filePath("nested/deeper/x"));
        // A link out of the folder goes with it; its target stays.
        ASSERT_TRUE(QFile::link(outside.path(), folder.filePath("link")));
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep.txt")));

    // The exception leaves the scope, so the WorkFolder is destroyed during unwinding, before the
    // catch block runs.
    try {
        WorkFolder folder;
        made = folder.path();
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {}
    EXPECT_FALSE(QFileInfo::exists(made));
}

}  // namespace
