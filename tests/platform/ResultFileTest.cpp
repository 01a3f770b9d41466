// Placing a finished file under its result name: whole, never replacing.
#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/ResultFile.h"
#include "Velmora/platform/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace velmora;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(ResultFile, PlacesWithoutReplacing) {
    QTemporaryDir dir;
    const QString from = dir.filePath(".velmora-staged.tif");
    const QString to = dir.filePath("photo_A4.tif");
    write(from, "new");
    EXPECT_EQ(ResultFile::placeWithoutReplacing(from, to), 0);
    EXPECT_EQ(read(to), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(from));

    // A file, a folder or a dangling link that holds the name stays as it was.
    write(from, "newer");
    EXPECT_EQ(ResultFile::placeWithoutReplacing(from, to), EEXIST);
    EXPECT_EQ(read(to), QByteArray("new"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.tif"));
    EXPECT_EQ(ResultFile::placeWithoutReplacing(from, dir.filePath("folder.tif")), EEXIST);
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("link.tif")));
    EXPECT_EQ(ResultFile::placeWithoutReplacing(from, dir.filePath("link.tif")), EEXIST);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("gone")));
    EXPECT_EQ(read(from), QByteArray("newer"));

    EXPECT_EQ(ResultFile::placeWithoutReplacing(dir.filePath("missing"), dir.filePath("x")), ENOENT);
    EXPECT_EQ(ResultFile::placeWithoutReplacing(from, dir.filePath("no-folder/x.tif")), ENOENT);
    EXPECT_EQ(read(from), QByteArray("newer"));
}

TEST(ResultFile, MoveToAStagingName) {
    QTemporaryDir dir;
    const QString from = dir.filePath("out.svg");
    write(from, "<svg/>");
    EXPECT_EQ(ResultFile::moveTo(from, dir.filePath(".velmora-1.svg")), 0);
    EXPECT_EQ(read(dir.filePath(".velmora-1.svg")), QByteArray("<svg/>"));
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(ResultFile::moveTo(dir.filePath(".velmora-1.svg"), dir.filePath("gone/.velmora-2.svg")), ENOENT);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(".velmora-1.svg")));

    // From another file system (a work folder in memory), by a copy.
    QTemporaryDir memory(QStringLiteral("/dev/shm/velmora-test-XXXXXX"));
    if (!memory.isValid()) GTEST_SKIP() << "no /dev/shm";
    write(memory.filePath("out.svg"), "<svg>2</svg>");
    EXPECT_EQ(ResultFile::moveTo(memory.filePath("out.svg"), dir.filePath(".velmora-3.svg")), 0);
    EXPECT_EQ(read(dir.filePath(".velmora-3.svg")), QByteArray("<svg>2</svg>"));
    EXPECT_FALSE(QFileInfo::exists(memory.filePath("out.svg")));
}

TEST(ResultFile, StagingNamesAreHiddenBesideTheResult) {
    const QString result = QStringLiteral("/some/folder/photo_A4.tif");
    const QString a = ResultFile::stagingPath(result);
    const QString b = ResultFile::stagingPath(result);
    EXPECT_NE(a, b);
    for (const QString& staged : {a, b}) {
        const QFileInfo info(staged);
        EXPECT_EQ(info.absolutePath(), QStringLiteral("/some/folder"));
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral(".velmora-")));
        EXPECT_EQ(info.suffix(), QStringLiteral("tif"));  // tools choose the format by it
    }
}

TEST(SystemErrorText, CommonReasonsInKoreanTheRestAsTheSystemSays) {
    const struct {
        int error;
        const char* text;
    } rows[] = {
        {ENOSPC, "저장 공간 부족"},
        {EDQUOT, "저장 공간 부족"},
        {EROFS, "읽기 전용 폴더"},
        {ENOENT, "폴더 없음"},
        {ENOTDIR, "폴더 없음"},
        {EACCES, "권한 없음"},
        {EPERM, "권한 없음"},
        {EEXIST, "같은 이름이 이미 있음"},
        {ENAMETOOLONG, "이름이 너무 김"},
        {EIO, "디스크 읽기·쓰기 오류"},
        {ENOMEM, "메모리 부족"},
        {EMFILE, "열린 파일이 너무 많음"},
        {ENFILE, "열린 파일이 너무 많음"},
        {EISDIR, "같은 이름의 폴더가 있음"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(systemErrorText(row.error), QString::fromUtf8(row.text));
    }
    EXPECT_EQ(systemErrorText(ELOOP), QString::fromLocal8Bit(std::strerror(ELOOP)));
    EXPECT_EQ(systemError(QStringLiteral("/x/y.png"), ENOSPC).description(),
              QStringLiteral("/x/y.png: 저장 공간 부족"));

    // A tool's message that ends in the system's words.
    const QString english = QString::fromLocal8Bit(std::strerror(ENOSPC));
    EXPECT_EQ(withSystemTextInKorean(QStringLiteral("저장할 수 없습니다: ") + english),
              QStringLiteral("저장할 수 없습니다: 저장 공간 부족"));
    EXPECT_EQ(withSystemTextInKorean(QStringLiteral("프로필이 CMYK가 아닙니다")),
              QStringLiteral("프로필이 CMYK가 아닙니다"));
}
