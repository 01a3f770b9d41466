// Moving a finished file under its result name: whole, never replacing.
#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/ResultFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(ResultFile, MovesWithoutReplacing) {
    QTemporaryDir dir;
    const QString from = dir.filePath("work.tif");
    const QString to = dir.filePath("photo_A4.tif");
    write(from, "new");
    ResultFile::moveIntoPlace(from, to);
    EXPECT_EQ(read(to), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(from));

    // A file that appeared under the name stays as it was.
    write(from, "newer");
    EXPECT_THROW(ResultFile::moveIntoPlace(from, to), PlatformError);
    EXPECT_EQ(read(to), QByteArray("new"));
    EXPECT_EQ(read(from), QByteArray("newer"));

    EXPECT_THROW(ResultFile::moveIntoPlace(dir.filePath("missing"), dir.filePath("x")), PlatformError);
    EXPECT_THROW(ResultFile::moveIntoPlace(from, dir.filePath("no-folder/x.tif")), PlatformError);
}

TEST(ResultFile, StagingNamesAreHiddenBesideTheResult) {
    const QString result = QStringLiteral("/some/folder/photo_A4.tif");
    const QString a = ResultFile::stagingPath(result);
    const QString b = ResultFile::stagingPath(result);
    EXPECT_NE(a, b);
    for (const QString& staged : {a, b}) {
        const QFileInfo info(staged);
        EXPECT_EQ(info.absolutePath(), QStringLiteral("/some/folder"));
        EXPECT_TRUE(info.fileName().startsWith(u'.'));
        EXPECT_EQ(info.suffix(), QStringLiteral("tif"));  // tools choose the format by it
    }
}
