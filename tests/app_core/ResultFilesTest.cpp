// Result files staged beside their result and placed under the first free
// name: the print and its PDF together, never replacing, names that fit.
#include "TestSupport.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ResultFiles.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

// Lists every entry sorted by name, hidden and system ones included, so the dot-named staging
// files, folders and dangling links made by occupy all appear in the comparisons below.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Keeps only the last part of each path, so placed paths can be compared with the bare names in
// the tables.
QStringList fileNames(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) names.append(QFileInfo(path).fileName());
    return names;
}

// Each test gets its own scratch folder holding photo.jpg, the source every ResultFiles here is
// built from; the checks below look for results and staging files in that same folder.
class ResultFilesTest : public testing::Test {
protected:
    QTemporaryDir dir = scratchDir();
    QString source = dir.filePath("photo.jpg");
    void SetUp() override { ASSERT_TRUE(writeBytes(source, "source")); }
    QString in(const QString& name) const { return dir.filePath(name); }

    // What another program left: "name" a file, "name/" a folder, "name@" a
    // link to nothing.
    void occupy(const QStringList& names) const {
        for (QString name : names) {
            if (name.endsWith('/')) {
                ASSERT_TRUE(QDir(dir.path()).mkdir(name.chopped(1)));
            } else if (name.endsWith('@')) {
                // The link points at a path that is never created, so a check that follows links
                // finds nothing there, yet the name is still taken.
                ASSERT_TRUE(QFile::link(in("nowhere"), in(name.chopped(1))));
            } else {
                // The content names the file, so expectUntouched can tell each one apart byte for
                // byte.
                ASSERT_TRUE(writeBytes(in(name), "theirs " + name.toUtf8()));
            }
        }
    }
    void clearAllButTheSource() const {
        for (const QString& name : entries(dir.path())) {
            if (name == "photo.jpg") continue;
            // QFile::remove deletes files and links (the link itself, not its target); a failed
            // remove is taken to mean a folder, which goes with everything in it.
            if (!QFile::remove(in(name))) QDir(in(name)).removeRecursively();
        }
    }
    void expectUntouched(const QStringList& names) const {
        for (const QString& name : names) {
            // Folders and links carry no content to compare.
            if (name.endsWith('/') || name.endsWith('@')) continue;
            EXPECT_EQ(readBytes(in(name)), "theirs " + name.toUtf8()) << name.toStdString();
        }
    }
};

TEST_F(ResultFilesTest, ThePrintAndItsPdfTakeTheFirstNumberFreeForBoth) {
    // In "each taken at another number" the PDF blocks 1, the print 2 and the PDF 3, so 4 is the
    // first number free for both; in "pdf failed" only the print is written, yet photo_A4.pdf
    // still pushes it to 2, and the result lists only files actually written.
    const struct {
        const char* name;
        QStringList taken;
        QStringList companions;
        QStringList written;  // staged files that were written
        QStringList expected;
    } rows[] = {
        {"free", {}, {"pdf"}, {"png", "pdf"}, {"photo_A4.png", "photo_A4.pdf"}},
        {"print taken", {"photo_A4.png"}, {"pdf"}, {"png", "pdf"}, {"photo_A4 2.png", "photo_A4 2.pdf"}},
        {"only the pdf taken", {"photo_A4.pdf"}, {"pdf"}, {"png", "pdf"}, {"photo_A4 2.png", "photo_A4 2.pdf"}},
        {"each taken at another number",
         {"photo_A4.pdf", "photo_A4 2.png", "photo_A4 3.pdf"},
         {"pdf"},
         {"png", "pdf"},
         {"photo_A4 4.png", "photo_A4 4.pdf"}},
        {"a freed first name is used again",
         {"photo_A4 2.png"},
         {"pdf"},
         {"png", "pdf"},
         {"photo_A4.png", "photo_A4.pdf"}},
        {"folder and dangling link hold names",
         {"photo_A4.png/", "photo_A4 2.pdf@"},
         {"pdf"},
         {"png", "pdf"},
         {"photo_A4 3.png", "photo_A4 3.pdf"}},
        {"no companion: a pdf does not count", {"photo_A4.pdf"}, {}, {"png"}, {"photo_A4.png"}},
        {"pdf failed: its name is still kept free", {"photo_A4.pdf"}, {"pdf"}, {"png"}, {"photo_A4 2.png"}},
        {"other kinds do not collide",
         {"photo_A4.tif", "photo_A4.jpg"},
         {"pdf"},
         {"png", "pdf"},
         {"photo_A4.png", "photo_A4.pdf"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one folder, so each starts again from the source alone.
        clearAllButTheSource();
        occupy(row.taken);
        QStringList placed;
        {
            // The object lives only in this block, so it is destroyed before the checks below,
            // which then also show that nothing staged outlives it.
            ResultFiles result(source, "_A4", "png", row.companions);
            // Asked before anything is written, firstFree must already name what place will
            // choose.
            EXPECT_EQ(QFileInfo(result.firstFree()).fileName(), row.expected.first());
            for (const QString& ext : row.written) ASSERT_TRUE(writeBytes(result.staging(ext), "ours " + ext.toUtf8()));
            placed = result.place();
        }
        EXPECT_EQ(fileNames(placed), row.expected);
        // Each placed file holds the bytes written for its own extension, so the print and the PDF
        // were not swapped.
        for (const QString& path : placed) EXPECT_EQ(readBytes(path), "ours " + QFileInfo(path).suffix().toUtf8());
        expectUntouched(row.taken);
        // Staging names begin with ".velmora-", so an empty filter means none were left behind.
        EXPECT_EQ(entries(dir.path()).filter(".velmora-"), QStringList());
    }
}

// Another program writes at the result's name while the job works, after
// the name was looked at: its file stays byte for byte, the result moves on.
TEST_F(ResultFilesTest, AFileThatAppearsWhileTheJobWorksSurvives) {
    const struct {
        const char* name;
        QStringList appears;
        QStringList expected;
    } rows[] = {
        {"at the print's name", {"photo_A4.tif"}, {"photo_A4 2.tif", "photo_A4 2.pdf"}},
        {"at the pdf's name", {"photo_A4.pdf"}, {"photo_A4 2.tif", "photo_A4 2.pdf"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder = scratchDir();
        const QString src = QDir(folder.path()).filePath("photo.jpg");
        ASSERT_TRUE(writeBytes(src, "source"));
        ResultFiles result(src, "_A4", "tif", {"pdf"});
        // Read before the other file exists; the check further down that it was photo_A4.tif shows
        // place did not reuse this answer.
        const QString first = result.firstFree();
        ASSERT_TRUE(writeBytes(result.staging("tif"), "print"));
        ASSERT_TRUE(writeBytes(result.staging("pdf"), "pdf"));
        // Written after staging, as another program would; place must look again and move both
        // names to 2, even when only the PDF's name is taken.
        for (const QString& name : row.appears) ASSERT_TRUE(writeBytes(QDir(folder.path()).filePath(name), "theirs"));
        EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("photo_A4.tif"));
        EXPECT_EQ(fileNames(result.place()), row.expected);
        for (const QString& name : row.appears) EXPECT_EQ(readBytes(QDir(folder.path()).filePath(name)), "theirs");
    }
}

// Many jobs placing the same name at once: every one gets a file of its own.
TEST_F(ResultFilesTest, ConcurrentPlacingKeepsEveryFile) {
    constexpr int jobs = 8;
    std::vector<QStringList> placed(jobs);
    // Each thread stages its files, then waits until all eight have, so the place calls overlap as
    // much as possible.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < jobs; ++i)
        threads.emplace_back([&, i] {
            ResultFiles result(source, "_A4", "png", {"pdf"});
            writeBytes(result.staging("png"), QByteArray::number(i));
            writeBytes(result.staging("pdf"), QByteArray::number(i));
            ++ready;
            while (ready < jobs) std::this_thread::yield();
            // Every thread writes only its own slot, so no lock is needed.
            placed[size_t(i)] = result.place();
        });
    for (std::thread& t : threads) t.join();
    QStringList all;
    for (int i = 0; i < jobs; ++i) {
        ASSERT_EQ(placed[size_t(i)].size(), 2);
        // The print and its PDF share their number.
        EXPECT_EQ(QFileInfo(placed[size_t(i)][0]).completeBaseName(),
                  QFileInfo(placed[size_t(i)][1]).completeBaseName());
        for (const QString& path : placed[size_t(i)]) EXPECT_EQ(readBytes(path), QByteArray::number(i));
        all += placed[size_t(i)];
    }
    all.removeDuplicates();
    // Sixteen distinct paths after removing duplicates: no two jobs received the same name.
    EXPECT_EQ(all.size(), 2 * jobs);
    // The 16 results plus the source and nothing else: no staging leftovers and nothing
    // overwritten.
    EXPECT_EQ(entries(dir.path()).size(), 2 * jobs + 1);
}

TEST_F(ResultFilesTest, StagedFilesGoWhenTheJobEndsWithoutPlacing) {
    const QString outside = dir.filePath("work/out.svg");
    QDir(dir.path()).mkpath("work");
    ASSERT_TRUE(writeBytes(outside, "<svg/>"));
    {
        ResultFiles result(source, "_A4", "tif", {"pdf"});
        ASSERT_TRUE(writeBytes(result.staging("tif"), "partial"));
        // Staging is a hidden file in the result's own folder, and asking twice for one extension
        // gives the same path.
        EXPECT_TRUE(QFileInfo(result.staging("tif")).fileName().startsWith(".velmora-"));
        EXPECT_EQ(QFileInfo(result.staging("tif")).absolutePath(), dir.path());
        EXPECT_EQ(result.staging("tif"), result.staging("tif"));
        ResultFiles svg(source, "", "svg");
        // The adopted file leaves its old place, so it now belongs to svg and is deleted with it
        // when svg ends unplaced.
        svg.adopt("svg", outside);
        EXPECT_FALSE(QFileInfo::exists(outside));
    }
    // Both objects ended without place, so their staged files are gone; only the emptied work
    // folder remains.
    EXPECT_EQ(entries(dir.path()), (QStringList{"photo.jpg", "work"}));

    // Nothing written: placing fails with a reason and leaves nothing.
    ResultFiles empty(source, "_A4", "png");
    EXPECT_THROW(empty.place(), PlatformError);
}

TEST_F(ResultFilesTest, PlacingIntoAMissingFolderSaysWhyInKorean) {
    // The override is set only around construction, yet the result still targets "gone": the
    // output folder is fixed when ResultFiles is built.
    ImageFile::setOutputDirectoryOverride(dir.filePath("gone"));
    ResultFiles result(source, "_A4", "png");
    ImageFile::setOutputDirectoryOverride(std::nullopt);
    // "gone" must exist for the staged file to be written, then vanishes with that file before
    // place.
    QDir(dir.path()).mkdir("gone");
    ASSERT_TRUE(writeBytes(result.staging("png"), "x"));
    QDir(dir.filePath("gone")).removeRecursively();
    try {
        result.place();
        FAIL() << "placed into a missing folder";
    } catch (const PlatformError& error) {
        // The description begins with the full target path, so the message names exactly which
        // result could not be placed.
        EXPECT_EQ(error.description(), dir.filePath("gone/photo_A4.png") + QStringLiteral(": 폴더 없음"));
    }
}

// A source name near the file system's limit gives results whose names still
// fit, with the counter and every companion, cut between characters.
TEST_F(ResultFilesTest, LongNamesAreShortenedToFit) {
    // The kept counts assume 255-byte names: for ascii, 255 minus 10 bytes of suffix, 7 of "
    // 999999", 1 dot and 3 of extension leaves 234; hangul leaves 241, cut to 240 so no 3-byte
    // character is split; emoji also gets 240, sixty 4-byte characters; 241 b's fit exactly.
    const struct {
        const char* name;
        QString stem;
        QString suffix;
        QString ext;
        QStringList companions;
        int kept;  // bytes of the stem kept
    } rows[] = {
        {"ascii", QString(250, 'a'), "_누끼_A4", "tif", {"pdf"}, 255 - 10 - 7 - 1 - 3},
        {"hangul", QString(83, QChar(0xD55C)), "_A4", "jpg", {"pdf"}, 240},  // 3 bytes each
        {"emoji", QString::fromUtf8(QByteArray(62, 'x').replace("x", "\xF0\x9F\x98\x80")), "_2x", "png", {}, 240},
        {"fits exactly", QString(241, 'b'), "_A4", "png", {}, 241},
        {"short", "photo", "_A4", "png", {"pdf"}, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString src = dir.path() + '/' + row.stem + ".jpg";
        ResultFiles result(src, row.suffix, row.ext, row.companions);
        const QByteArray base = QFile::encodeName(result.baseName());
        const QByteArray stem = QFile::encodeName(row.stem);
        EXPECT_EQ(base.size(), row.kept + QFile::encodeName(row.suffix).size());
        // The kept bytes are a prefix of the source stem, with the suffix after them.
        EXPECT_TRUE(stem.startsWith(base.left(row.kept)));
        // A character cut in half would not survive decoding and re-encoding unchanged.
        EXPECT_EQ(QFile::decodeName(base).toUtf8(), base);  // whole characters only
        // The longest name the job may place is accepted by the file system.
        for (const QString& ext : QStringList{row.ext} + row.companions) {
            // " 999999" is the widest counter allowed for here.
            const QString longest = dir.filePath(result.baseName() + " 999999." + ext);
            EXPECT_TRUE(writeBytes(longest, "x")) << longest.toStdString();
            QFile::remove(longest);
        }
        ASSERT_TRUE(writeBytes(result.staging(row.ext), "x"));
        // With nothing in the way the result takes the name without a counter.
        EXPECT_EQ(QFileInfo(result.place().first()).fileName(), result.baseName() + '.' + row.ext);
    }
}

TEST_F(ResultFilesTest, LongFolderPathsShortenTheNameOrRefuseBeforeAnyWork) {
    // Nested folders up to a path a little shorter than the system takes.
    QString deep = dir.path();
    while (QFile::encodeName(deep).size() < PATH_MAX - 300) deep += '/' + QString(200, 'd');
    // Each step adds 201 bytes, so deep ends roughly 100 to 300 bytes short of PATH_MAX.
    ASSERT_TRUE(QDir().mkpath(deep));
    // The 250-character stem must now be cut far more than the name limit alone would need.
    ResultFiles result(deep + '/' + QString(250, 's') + ".jpg", "_A4", "png", {"pdf"});
    const QString longest = deep + '/' + result.baseName() + " 999999.png";
    EXPECT_LT(QFile::encodeName(longest).size(), PATH_MAX);
    ASSERT_TRUE(writeBytes(result.staging("png"), "x"));
    ASSERT_TRUE(writeBytes(result.staging("pdf"), "x"));
    EXPECT_EQ(result.place().size(), 2);

    // No room left even for one character of the name.
    QString deeper = deep;
    while (QFile::encodeName(deeper).size() < PATH_MAX - 30) deeper += '/' + QString(10, 'e');
    ASSERT_TRUE(QDir().mkpath(deeper));
    // Steps of 11 bytes leave deeper under 30 bytes short of PATH_MAX, too little for any name;
    // the constructor throws before anything is staged.
    EXPECT_THROW(ResultFiles(deeper + "/photo.jpg", "_A4", "png"), AppError);
}

}  // namespace
