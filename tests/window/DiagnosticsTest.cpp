/*
 * Checks three diagnostics helpers. AboutCheck matches a bundle's files against the open-source
 * rows and their licence texts. elfNeededLibraries lists an ELF file's needed shared libraries.
 * Diagnostics::redirectDownloads moves the downloads location. Fake bundles are built in temporary
 * folders with writeFile and fakeBundle, and mentions finds a problem message that names a path.
 * The ELF tests use the test binary itself as known-good input, then damage or cut copies of its
 * bytes.
 */
#include "Velmora/Window/AboutCheck.h"
#include "Velmora/Window/DiagnosticRun.h"
#include "Velmora/Window/ElfNeeded.h"
#include "Velmora/Window/OpenSourceItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    // Parent folders are created first, so nested paths such as Licenses/… can be written. The
    // function returns false on a failed open or a short write.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A bundle with a licence text for every row and the given files.
QString fakeBundle(const QTemporaryDir& dir, const QStringList& files) {
    for (const OpenSourceItem& item : OpenSourceItem::all())
        EXPECT_TRUE(writeFile(dir.filePath("Licenses/" + item.file + ".txt"), "terms"));
    for (const QString& file : files) EXPECT_TRUE(writeFile(dir.filePath(file), "data"));
    return dir.path();
}

bool mentions(const QStringList& problems, const QString& what) {
    for (const QString& problem : problems)
        if (problem.contains(what)) return true;
    return false;
}

}  // namespace

TEST(AboutCheck, TheBuiltBundlePasses) {
    // Runs against the real bundle folder whose path the build passes in VELMORA_BUNDLE_DIR.
    const auto findings = AboutCheck::check(QStringLiteral(VELMORA_BUNDLE_DIR));
    EXPECT_TRUE(findings.problems.isEmpty()) << findings.problems.join('\n').toStdString();
}

TEST(AboutCheck, FailsOnAShippedFileWithoutARowAndARowWithoutItsLicence) {
    {
        QTemporaryDir dir;
        // Both files are expected to be covered by rows, so no problem is reported.
        const auto findings =
            AboutCheck::check(fakeBundle(dir, {"Fonts/Jua-Regular.ttf", "bin/models/realesrgan-x4plus.bin"}));
        EXPECT_TRUE(findings.problems.isEmpty()) << findings.problems.join('\n').toStdString();
    }
    {
        QTemporaryDir dir;
        // Each shipped file with no row gives exactly one problem, two in total.
        const auto findings = AboutCheck::check(fakeBundle(dir, {"bin/mystery-tool", "bin/models/other-model.bin"}));
        EXPECT_EQ(findings.problems.size(), 2);
        EXPECT_TRUE(mentions(findings.problems, "bin/mystery-tool"));
        EXPECT_TRUE(mentions(findings.problems, "bin/models/other-model.bin"));
    }
    {
        QTemporaryDir dir;
        fakeBundle(dir, {});
        // A removed licence and an empty one each count as one problem.
        ASSERT_TRUE(QFile::remove(dir.filePath("Licenses/potrace.txt")));
        ASSERT_TRUE(writeFile(dir.filePath("Licenses/Qt.txt"), ""));
        const auto findings = AboutCheck::check(dir.path());
        EXPECT_EQ(findings.problems.size(), 2);
        EXPECT_TRUE(mentions(findings.problems, "Licenses/potrace.txt"));
        EXPECT_TRUE(mentions(findings.problems, "Licenses/Qt.txt"));
    }
}

TEST(ElfNeeded, ReadsTheNeededLibrariesAndRefusesWhatIsNotAnElfFile) {
    // The test binary itself must list libc and a QtCore library.
    const auto needed = elfNeededLibraries(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(needed.has_value());
    EXPECT_TRUE(needed->contains("libc.so.6"));
    EXPECT_TRUE(
        std::any_of(needed->begin(), needed->end(), [](const QString& l) { return l.startsWith("libQt6Core"); }));

    QTemporaryDir dir;
    QFile self(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray elf = self.readAll();
    QByteArray bigEndian = elf;
    // ELF ident byte 5 set to 2 marks the file big-endian, which the reader refuses.
    bigEndian[5] = 2;  // EI_DATA
    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"script", "#!/bin/sh\necho hi\n"}, {"empty", ""},
        {"header only", elf.left(64)},      {"cut in the program headers", elf.left(100)},
        {"big-endian", bigEndian},
    };
    // 64 bytes is the ELF64 header alone, and 100 bytes ends inside the program headers; each case
    // must give no value rather than a partial list.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(dir.filePath("f"), c.bytes));
        EXPECT_FALSE(elfNeededLibraries(dir.filePath("f")).has_value());
    }
    EXPECT_FALSE(elfNeededLibraries(dir.filePath("missing")).has_value());
}

// The headers and the dynamic section point into the file; damaged ones must
// never lead the reader outside it (the sanitizer build watches).
TEST(ElfNeeded, SurvivesDamagedHeadersAndDynamicEntries) {
    QFile self(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    QByteArray elf = self.readAll();
    ASSERT_TRUE(elfNeededLibraries(elf).has_value());
    const auto dynamic = [&] {
        // Where the dynamic entries are: the offset of PT_DYNAMIC's segment.
        for (int i = 0; i < 32; ++i) {
            // Assumes ELF64 program headers of 56 bytes starting at offset 64. Type 2 is
            // PT_DYNAMIC, and its file offset sits 8 bytes into the entry.
            const char* header = elf.constData() + 64 + i * 56;
            if (*reinterpret_cast<const quint32*>(header) == 2) return *reinterpret_cast<const quint64*>(header + 8);
        }
        return quint64(0);
    }();
    ASSERT_GT(dynamic, 0u);
    QList<qsizetype> places;
    // Every third byte from the end of e_ident through the header and 14 program headers.
    for (qsizetype at = 16; at < 64 + 14 * 56; at += 3) places << at;
    // Every fifth byte across 60 dynamic entries of 16 bytes each.
    for (qsizetype at = qsizetype(dynamic); at < qsizetype(dynamic) + 60 * 16; at += 5) places << at;
    const char values[] = {'\x00', '\x7f', '\xff'};
    // Each byte is set to 0x00, 0x7f and 0xff, then restored. The results are ignored; the reader
    // only has to stay inside the buffer.
    for (const qsizetype at : places)
        for (const char value : values) {
            const char kept = elf[at];
            elf[at] = value;
            (void)elfNeededLibraries(elf);
            elf[at] = kept;
        }
    // The step is size / 97 + 1, so about a hundred prefixes from empty to nearly whole are read.
    for (qsizetype cut = 0; cut < elf.size(); cut += elf.size() / 97 + 1) (void)elfNeededLibraries(elf.left(cut));
}

TEST(DiagnosticRun, DownloadsGoToTheRunsFolder) {
    // XDG_CONFIG_HOME is saved and put back at the end so later tests see the original value.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir dir;
    // The folder name holds a space and non-ASCII characters.
    const QString folder = dir.filePath("진단 1");
    ASSERT_TRUE(Diagnostics::redirectDownloads(folder));
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString(),
              (folder + "/Downloads").toStdString());
    qputenv("XDG_CONFIG_HOME", saved);
}
