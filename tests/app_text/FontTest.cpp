/*
 * Checks that the bundle ships every catalogued font under its file name with the PostScript name
 * the catalogue expects and that the licence names each file; that FontRegistry loads a folder
 * only on its first call, skips broken or absent files and lets one of several threads win; that
 * its name-table reader handles both record platforms and cut tables; and that AppFont's
 * registered fonts resolve from a QFont.
 */
#include "Velmora/TextLayer/AppFont.h"
#include "Velmora/TextLayer/FontRegistry.h"
#include "Velmora/platform/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

// The bundle folder is fixed at build time; each font lives there as its file name plus ".ttf".
QString bundledFont(AppFont font) {
    return QStringLiteral(VELMORA_BUNDLE_DIR "/Fonts/") + font.fileName() + QStringLiteral(".ttf");
}

}  // namespace

// The build must have put every font into the bundle under its file name,
// and each file must carry the PostScript name the catalogue asks for.
TEST(BundledFonts, EveryFileCarriesItsPostScriptName) {
    for (auto value : AppFont::allCases) {
        const AppFont font(value);
        SCOPED_TRACE(font.rawValue().toStdString());
        const QString path = bundledFont(font);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString() << " missing: run scripts/fetch-fonts and build";
        const QRawFont raw(path, 12);
        ASSERT_TRUE(raw.isValid());
        // The name table the font itself carries, read back by the registry's own parser.
        EXPECT_EQ(FontRegistry::postScriptName(raw.fontTable("name")), font.postScriptName());
    }
    const QString licence = QStringLiteral(VELMORA_BUNDLE_DIR "/Licenses/Fonts-OFL.txt");
    QFile file(licence);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("SIL OPEN FONT LICENSE Version 1.1"));
    // The licence must name every bundled file, not only contain the licence heading.
    for (const QString& name : AppFont::fileNames())
        EXPECT_TRUE(text.contains((name + ".ttf").toUtf8())) << name.toStdString();
}

TEST(FontRegistry, MissingFolderLoadsNothingAndLaterCallsDoNothing) {
    FontRegistry registry;
    // With no folder nothing loads, yet this call still counts as the deciding first one.
    EXPECT_EQ(registry.registerOnce(std::nullopt, AppFont::fileNames()), 0);
    // The first call decided; a folder offered later is not looked at.
    EXPECT_EQ(registry.registerOnce(QStringLiteral(VELMORA_BUNDLE_DIR "/Fonts"), AppFont::fileNames()), 0);
    EXPECT_FALSE(registry.face("Jua-Regular"));
}

TEST(FontRegistry, LoadsThePresentFilesAndSkipsTheRest) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(bundledFont(AppFont::jua), dir.filePath("Jua-Regular.ttf")));
    ASSERT_TRUE(QFile::copy(bundledFont(AppFont::nanumGothic), dir.filePath("NanumGothic-ExtraBold.ttf")));
    QFile broken(dir.filePath("DoHyeon-Regular.ttf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();

    FontRegistry registry;
    // Two real fonts are copied; the DoHyeon file holds plain text and the remaining names are
    // absent, so exactly 2 load.
    EXPECT_EQ(registry.registerOnce(dir.path(), AppFont::fileNames()), 2);
    const auto jua = registry.face("Jua-Regular");
    ASSERT_TRUE(jua);
    EXPECT_EQ(jua->family, "Jua");
    // The lookup name drops the hyphen of the file name NanumGothic-ExtraBold, so faces are found
    // by something other than the file name.
    const auto gothic = registry.face("NanumGothicExtraBold");
    ASSERT_TRUE(gothic);
    EXPECT_EQ(gothic->style, "ExtraBold");
    EXPECT_FALSE(registry.face("DoHyeon-Regular"));
    // The folder was already registered, so this call loads nothing.
    EXPECT_EQ(registry.registerOnce(dir.path(), AppFont::fileNames()), 0);
}

// Layouts run on the main thread and on job threads; whichever comes first
// registers, once.
TEST(FontRegistry, ConcurrentFirstCallsRegisterOnce) {
    FontRegistry registry;
    std::atomic<int> loaded{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            // Only one call can do the loading and the rest add 0, so the sum must equal the six
            // fonts in the bundle.
            loaded += registry.registerOnce(QStringLiteral(VELMORA_BUNDLE_DIR "/Fonts"), AppFont::fileNames());
            // Every thread must see the face once its own call returns, even a thread that loaded
            // nothing, so later callers wait for the first to finish.
            EXPECT_TRUE(registry.face("Jua-Regular"));
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(loaded, 6);
}

TEST(FontRegistry, NameTableReading) {
    // format 0, one record: Windows/Unicode BMP, name id 6, "Ab" in UTF-16BE.
    const QByteArray windows = QByteArray::fromHex("0000"
                                                   "0001"
                                                   "0012"
                                                   "0003"
                                                   "0001"
                                                   "0409"
                                                   "0006"
                                                   "0004"
                                                   "0000"
                                                   "00410062");
    EXPECT_EQ(FontRegistry::postScriptName(windows), "Ab");
    // A Macintosh Roman record.
    const QByteArray mac = QByteArray::fromHex("0000"
                                               "0001"
                                               "0012"
                                               "0001"
                                               "0000"
                                               "0000"
                                               "0006"
                                               "0002"
                                               "0000"
                                               "4162");
    EXPECT_EQ(FontRegistry::postScriptName(mac), "Ab");
    // Truncated tables and records pointing past the end read nothing.
    EXPECT_FALSE(FontRegistry::postScriptName(QByteArray()));
    // 20 bytes keep the record but lose part of its string; 10 bytes end inside the record itself.
    EXPECT_FALSE(FontRegistry::postScriptName(windows.left(20)));
    EXPECT_FALSE(FontRegistry::postScriptName(windows.left(10)));
    const QByteArray pastEnd = QByteArray::fromHex("0000"
                                                   "0001"
                                                   "0012"
                                                   "0003"
                                                   "0001"
                                                   "0409"
                                                   "0006"
                                                   "0040"
                                                   "0000"
                                                   "00410062");
    // Differs from the windows table only in the string's length, which now reaches past the
    // table's end.
    EXPECT_FALSE(FontRegistry::postScriptName(pastEnd));
}

TEST(AppFont, RegisteredFontsAreFoundByPostScriptName) {
    AppFont::registerBundled();
    // A second call must neither register again nor fail.
    AppFont::registerBundled();  // harmless
    for (auto value : AppFont::allCases) {
        const AppFont font(value);
        SCOPED_TRACE(font.rawValue().toStdString());
        // The QFont must resolve to the registered file and not to a fallback, or the name read
        // back would differ.
        const QRawFont raw = QRawFont::fromFont(font.qFont(40));
        ASSERT_TRUE(raw.isValid());
        EXPECT_EQ(FontRegistry::postScriptName(raw.fontTable("name")), font.postScriptName());
    }
}
