// Results of every kind placed beside their source: a file that another
// program writes at the result's name while the job runs is never replaced,
// the result takes the next name, and the name shown is the name placed.
#include "ModelFixture.h"

#include "Velmora/Basics/ImageFile.h"
#include "Velmora/Basics/PrintPreset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

void runToEnd(AppModel& model) {
    model.run();
    ASSERT_TRUE(model.phase().is(Phase::Kind::running));
    ASSERT_TRUE(waitFor([&] { return !model.phase().is(Phase::Kind::running); }, 120));
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Shell that writes "theirs" at each name in the sources folder.
QByteArray intrude(const ModelFixture& fixture, const QStringList& names) {
    QByteArray shell;
    for (const QString& name : names)
        shell += "printf theirs > '" + QDir(fixture.sources()).filePath(name).toUtf8() + "'\n";
    return shell;
}

// Shell that sets $out to the argument after -o and $in to the one after -i.
const QByteArray findOutput =
    "out=''\nin=''\nfor a in \"$@\"; do [ \"$prev\" = -o ] && out=\"$a\"; [ \"$prev\" = -i ] && in=\"$a\"; "
    "prev=\"$a\"; done\n";

}  // namespace

TEST(ResultPlacement, AFileWrittenAtTheResultsNameWhileTheJobRunsSurvives) {
    ModelFixture fixture;
    const struct {
        const char* name;
        Purpose purpose;
        PrintFormat format;
        bool text;
        QSize picture;
        const char* tool;  // the tool that runs while the other program writes
        QStringList appears;
        QStringList expected;  // the result, then its companion
    } rows[] = {
        {"png print",
         Purpose::print(PrintPreset::all().first()),
         PrintFormat::png,
         false,
         {600, 800},
         "velmora-upscale",
         {"pic_A4.png"},
         {"pic_A4 2.png"}},
        {"png print with text, only its pdf's name taken",
         Purpose::print(PrintPreset::all().first()),
         PrintFormat::png,
         true,
         {600, 800},
         "velmora-upscale",
         {"pic_A4.pdf"},
         {"pic_A4 2.png", "pic_A4 2.pdf"}},
        {"tiff print with text",
         Purpose::print(PrintPreset::all().first()),
         PrintFormat::cmykTiff,
         true,
         {2480, 3508},
         "velink",
         {"pic_A4.tif"},
         {"pic_A4 2.tif", "pic_A4 2.pdf"}},
        {"tiff print with text, only its pdf's name taken",
         Purpose::print(PrintPreset::all().first()),
         PrintFormat::cmykTiff,
         true,
         {2480, 3508},
         "velink",
         {"pic_A4.pdf"},
         {"pic_A4 2.tif", "pic_A4 2.pdf"}},
        {"jpeg print",
         Purpose::print(PrintPreset::all().first()),
         PrintFormat::cmykJpeg,
         false,
         {2480, 3508},
         "velink",
         {"pic_A4.jpg"},
         {"pic_A4 2.jpg"}},
        {"enlargement",
         Purpose::enlarge(2),
         PrintFormat::png,
         false,
         {200, 200},
         "velmora-upscale",
         {"pic_2x.png"},
         {"pic_2x 2.png"}},
        {"svg", Purpose::vector(), PrintFormat::png, false, {64, 64}, "vtracer", {"pic.svg"}, {"pic 2.svg"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString& name : fixture.filesIn(fixture.sources()))
            QFile::remove(QDir(fixture.sources()).filePath(name));
        // The upscaler's output is checked to be four times its input.
        const QByteArray upscale = findOutput + "convert \"$in\" -scale 400% \"$out\"\n";
        const QByteArray hook = QByteArray(row.tool) == "velmora-upscale" ? intrude(fixture, row.appears) : "";
        fixture.addScript("velmora-upscale", hook + upscale);
        fixture.addScript("realesrgan-ncnn-vulkan", hook + upscale);
        fixture.addScript("velink", (QByteArray(row.tool) == "velink" ? intrude(fixture, row.appears) : "") +
                                        "exec '" VELMORA_BUNDLE_DIR "/bin/velink' \"$@\"");
        fixture.addScript("vtracer", (QByteArray(row.tool) == "vtracer" ? intrude(fixture, row.appears) : "") +
                                         findOutput + "echo '<svg><path d=\"M0 0\"/></svg>' > \"$out\"");

        AppModel model;
        model.setPurpose(row.purpose);
        model.setPrintFormat(row.format);
        model.open(fixture.writePicture("pic.png", ModelFixture::gradient(row.picture.width(), row.picture.height())));
        if (row.text) model.addText(TextPreset::titlePrice);
        runToEnd(model);
        ASSERT_TRUE(model.phase().is(Phase::Kind::done)) << model.phase().text().toStdString();
        EXPECT_EQ(model.phase().output()->url, QDir(fixture.sources()).filePath(row.expected.first()));
        for (const QString& name : row.appears)
            EXPECT_EQ(readAll(QDir(fixture.sources()).filePath(name)), QByteArray("theirs")) << name.toStdString();
        QStringList files = QStringList{"pic.png"} + row.appears + row.expected;
        files.removeDuplicates();
        files.sort();
        EXPECT_EQ(fixture.filesIn(fixture.sources()), files);  // nothing hidden left either
    }
}

// The reason a result could not be placed reaches the user in Korean.
TEST(ResultPlacement, AFolderThatVanishedIsSaidInKorean) {
    ModelFixture fixture;
    const QString gone = QDir(fixture.sources()).filePath("gone");
    fixture.addScript("vtracer",
                      findOutput + "rmdir '" + gone.toUtf8() + "'\necho '<svg><path d=\"M0 0\"/></svg>' > \"$out\"");
    QDir(fixture.sources()).mkdir("gone");
    ImageFile::setOutputDirectoryOverride(gone);
    AppModel model;
    model.setPurpose(Purpose::vector());
    model.open(fixture.writePicture("logo.png", ModelFixture::gradient(64, 64)));
    runToEnd(model);
    ImageFile::setOutputDirectoryOverride(std::nullopt);
    ASSERT_TRUE(model.phase().is(Phase::Kind::failed));
    EXPECT_EQ(model.phase().text(), QDir(gone).filePath("logo.svg") + QStringLiteral(": 폴더 없음"));
}

// A source whose name is as long as the file system allows still gets its
// result, the name shortened between characters.
TEST(ResultPlacement, ALongSourceNameIsShortenedBeforeAnyWork) {
    ModelFixture fixture;
    const QString stem(83, QChar(0xD55C));  // 249 bytes
    AppModel model;
    model.setPrintFormat(PrintFormat::png);
    model.open(fixture.writePicture(stem + ".png", ModelFixture::gradient(2480, 3508)));
    model.addText(TextPreset::titlePrice);
    runToEnd(model);
    ASSERT_TRUE(model.phase().is(Phase::Kind::done)) << model.phase().text().toStdString();
    const QString shortened = stem.left(80) + "_A4";  // 240 + 3 bytes: " 999999.pdf" still fits
    EXPECT_EQ(QFileInfo(model.phase().output()->url).fileName(), shortened + ".png");
    EXPECT_TRUE(QFileInfo::exists(QDir(fixture.sources()).filePath(shortened + ".pdf")));
}

// When only the companion PDF fails, the print is whole and stays for the
// user under its name; nothing hidden is left.
TEST(ResultPlacement, APrintWhosePdfFailedStays) {
    ModelFixture fixture;
    // The conversion of the PDF's page leaves garbage.
    fixture.addScript("velink", "case \"$3\" in *expected.tif) echo garbage > \"$3\"; exit 0 ;; esac\n"
                                "exec '" VELMORA_BUNDLE_DIR "/bin/velink' \"$@\"");
    AppModel model;
    model.setPrintFormat(PrintFormat::cmykTiff);
    model.open(fixture.writePicture("pic.png", ModelFixture::gradient(2480, 3508)));
    model.addText(TextPreset::titlePrice);
    runToEnd(model);
    EXPECT_TRUE(model.phase().is(Phase::Kind::failed));
    EXPECT_EQ(fixture.filesIn(fixture.sources()), (QStringList{"pic.png", "pic_A4.tif"}));
    EXPECT_EQ(fixture.temporaryFolders(), 0);
}
