// velmora-make's command line: every option reaches its field, every bad
// one is refused before any work.
#include "Velmora/Make/MakeOptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// dir is declared before picture and profile, so it is initialized first and their paths are built
// inside an existing temporary folder that is deleted together with the Files object.
struct Files {
    QTemporaryDir dir;
    QString picture = dir.filePath("a.png");
    QString profile = dir.filePath("shop.icc");
    Files() {
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement; the tests need the files only to exist, since missing paths are
        // refused.
        QFile(picture).open(QIODevice::WriteOnly);
        QFile(profile).open(QIODevice::WriteOnly);
    }
};

}  // namespace

TEST(MakeOptions, EveryOptionReachesItsField) {
    Files files;
    // A single call sets every option; the folder after --out and the profile path are option
    // values, so the picture is the only positional file.
    const auto parsed = parseMakeArguments({"--print",
                                            "배너",
                                            "--landscape",
                                            "--fit",
                                            "fit",
                                            "--focus",
                                            "0.2,0.8",
                                            "--no-bleed",
                                            "--format",
                                            "tiff",
                                            "--profile",
                                            files.profile,
                                            "--remove-background",
                                            "--text-preset",
                                            "titlePrice",
                                            "--proof",
                                            "--pdf",
                                            "--out",
                                            files.dir.path(),
                                            files.picture});
    // ASSERT stops here because std::get on the next line would throw std::bad_variant_access if
    // the result were a usage error or help.
    ASSERT_TRUE(std::holds_alternative<MakeOptions>(parsed));
    const MakeOptions& o = std::get<MakeOptions>(parsed);
    EXPECT_EQ(o.purpose.preset().id, QStringLiteral("배너"));
    EXPECT_EQ(o.landscape, true);
    EXPECT_EQ(o.fit, FitMode::fit);
    // The focus value "0.2,0.8" is read as x then y.
    EXPECT_EQ(o.focus, QPointF(0.2, 0.8));
    EXPECT_FALSE(o.bleed);
    // The format word tiff selects the CMYK TIFF output.
    EXPECT_EQ(o.format, PrintFormat::cmykTiff);
    EXPECT_EQ(o.profile, files.profile);
    EXPECT_TRUE(o.removeBackground);
    EXPECT_EQ(o.textPresets, QList<TextPreset>{TextPreset::titlePrice});
    EXPECT_TRUE(o.proof);
    EXPECT_TRUE(o.pdf);
    // The --out folder and the profile are not taken as input files; only the trailing picture is.
    EXPECT_EQ(o.files, QStringList{files.picture});

    // --svg selects the vector purpose, --detail=fine shows the name=value form, and passing the
    // same picture twice keeps both entries.
    const auto svg = parseMakeArguments({"--svg", "--bw", "--detail=fine", files.picture, files.picture});
    ASSERT_TRUE(std::holds_alternative<MakeOptions>(svg));
    EXPECT_EQ(std::get<MakeOptions>(svg).purpose, Purpose::vector());
    EXPECT_EQ(std::get<MakeOptions>(svg).color, VectorColor::bw);
    EXPECT_EQ(std::get<MakeOptions>(svg).detail, VectorDetail::fine);
    EXPECT_EQ(std::get<MakeOptions>(svg).files.size(), 2);

    // The alias banner resolves to the same preset id as the first parse.
    const auto banner = parseMakeArguments({"--print", "banner", files.picture});
    EXPECT_EQ(std::get<MakeOptions>(banner).purpose.preset().id, QStringLiteral("배너"));
    // --help alone gives help although no file is named, while an empty argument list below is
    // refused.
    EXPECT_TRUE(std::holds_alternative<MakeHelp>(parseMakeArguments({"--help"})));
}

TEST(MakeOptions, BadArgumentsAreRefused) {
    Files files;
    // Each row breaks one rule: no arguments, an unknown print preset, an enlarge factor of 3, two
    // purposes at once, unknown fit, format, detail or text preset words, a focus coordinate above
    // 1 or a focus with one number, a missing profile, an --out that names a file, an unknown
    // option, a value given to a flag, a missing picture, and --print with no value.
    const QList<QStringList> rows = {
        {},
        {"--print", "A5", files.picture},
        {"--enlarge", "3", files.picture},
        {"--cutout", "--svg", files.picture},
        {"--fit", "stretch", files.picture},
        {"--focus", "1.5,0", files.picture},
        {"--focus", "0.5", files.picture},
        {"--format", "gif", files.picture},
        {"--detail", "ultra", files.picture},
        {"--text-preset", "banner", files.picture},
        {"--profile", files.dir.filePath("missing.icc"), files.picture},
        {"--out", files.picture, files.picture},
        {"--wat", files.picture},
        {"--cutout=yes", files.picture},
        {files.dir.filePath("missing.png")},
        {files.picture, "--print"},
    };
    for (const QStringList& row : rows) {
        // Any failure is labelled with the row joined by spaces, so a refusal that did not happen
        // points at its row.
        SCOPED_TRACE(row.join(' ').toStdString());
        const auto parsed = parseMakeArguments(row);
        // ASSERT ends this test before std::get could throw on the wrong alternative.
        ASSERT_TRUE(std::holds_alternative<MakeUsageError>(parsed));
        // Every refusal carries a message to show the user.
        EXPECT_FALSE(std::get<MakeUsageError>(parsed).message.isEmpty());
    }
}
