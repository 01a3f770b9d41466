/*
 * Tests for ColorTool against fake velink scripts. They check the argument lists for proof, cmyk
 * and check-profile, and how the proof picture, mask and gamut percentage are read back. They also
 * check how velink's error lines and exit status become the AppError the user sees, and which
 * output files count as the CMYK conversion asked for. The recording fake writes its arguments to
 * bin/args.txt for recordedArgs to read back; the fakes run in bin and reach their fixtures as
 * ../name. ImageMagick's convert builds the CMYK and RGB fixtures, so those tests need it
 * installed.
 */
#include "FakeBundle.h"
#include "ThrownAppError.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/BundledTools/ColorTool.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>

#include <cmath>

using namespace velmora;

namespace {

// A fake velink that records its arguments (one per line) in bin/args.txt,
// then runs `body`.
QByteArray recordingVelink(const QByteArray& body) { return "printf '%s\\n' \"$@\" > args.txt\n" + body; }

// One argument per line; the newline after the last one leaves an empty final element, which is
// removed. A missing file gives an empty list.
QStringList recordedArgs(const FakeBundle& bundle) {
    QFile f(bundle.file(QStringLiteral("bin/args.txt")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList args = QString::fromUtf8(f.readAll()).split(u'\n');
    if (!args.isEmpty() && args.last().isEmpty()) args.removeLast();
    return args;
}

void writeTestPng(const QString& path, QColor colour) {
    QImage image(3, 2, QImage::Format_RGBA8888);
    image.fill(colour);
    // ASSERT_TRUE in a void helper returns only from this helper, so a failed save does not stop
    // the calling test.
    ASSERT_TRUE(image.save(path, "PNG"));
}

TEST(ColorTool, ProofPassesItsArgumentsAndReadsBackBothPictures) {
    FakeBundle bundle;
    writeTestPng(bundle.file(QStringLiteral("proof-fixture.png")), Qt::red);
    writeTestPng(bundle.file(QStringLiteral("mask-fixture.png")), Qt::white);
    // The fake copies its fixtures to the third and fifth arguments, the proof and mask paths, and
    // prints the percentage marker on standard output.
    bundle.addScript(QStringLiteral("velink"),
                     recordingVelink("cp ../proof-fixture.png \"$3\"\ncp ../mask-fixture.png \"$5\"\n"
                                     "echo 'ok gamut_out_percent=12.34'"));
    const QString input = bundle.file(QStringLiteral("work/input.png"));
    QDir().mkpath(bundle.file(QStringLiteral("work")));
    // The profile path holds spaces, parentheses and non-ASCII text, and must still arrive as a
    // single argument.
    const QString profile = bundle.file(QStringLiteral("인쇄소 프로필 (코팅).icc"));

    const ColorTool::Proof proof = ColorTool::proof(input, profile);

    // The proof and the mask are written next to the input, as proof.png and mask.png in its
    // folder.
    EXPECT_EQ(recordedArgs(bundle), (QStringList{"proof", input, bundle.file("work/proof.png"), "--mask",
                                                 bundle.file("work/mask.png"), "--profile", profile}));
    EXPECT_DOUBLE_EQ(proof.percent, 12.34);
    EXPECT_EQ(proof.image.size(), QSize(3, 2));
    EXPECT_EQ(proof.image.pixelColor(0, 0), QColor(Qt::red));
    ASSERT_TRUE(proof.mask.has_value());
    EXPECT_EQ(proof.mask->pixelColor(0, 0), QColor(Qt::white));
}

TEST(ColorTool, ProofWithoutMaskOrPercentStillSucceeds) {
    FakeBundle bundle;
    writeTestPng(bundle.file(QStringLiteral("proof-fixture.png")), Qt::blue);
    bundle.addScript(QStringLiteral("velink"), recordingVelink("cp ../proof-fixture.png \"$3\""));
    const QString input = bundle.file(QStringLiteral("input.png"));

    const ColorTool::Proof proof = ColorTool::proof(input, std::nullopt);

    // Without a profile, the --profile pair is left out.
    EXPECT_EQ(recordedArgs(bundle),
              (QStringList{"proof", input, bundle.file("proof.png"), "--mask", bundle.file("mask.png")}));
    // No marker line gives 0.0, and an unwritten mask leaves mask empty instead of failing.
    EXPECT_EQ(proof.percent, 0.0);
    EXPECT_FALSE(proof.mask.has_value());
    EXPECT_EQ(proof.image.pixelColor(1, 1), QColor(Qt::blue));
}

TEST(ColorTool, ProofThatWasNotWrittenCannotBeOpened) {
    FakeBundle bundle;
    bundle.addScript(QStringLiteral("velink"), "echo 'ok gamut_out_percent=1.00'");
    // velink exits with 0 but writes no proof; reading the missing picture throws cannotOpen.
    EXPECT_EQ(appErrorOf([&] { ColorTool::proof(bundle.file("input.png"), std::nullopt); }), AppError::cannotOpen());
}

TEST(ColorTool, GamutPercentTakesTheLastNumberAfterTheMarker) {
    struct Case {
        QStringList lines;
        double percent;
    };
    // The last marker wins, both across lines (2.5) and within one line (4.25); a later unparsable
    // value is skipped (3.0); a space after = or no marker gives 0.0.
    const Case cases[] = {
        {{"ok gamut_out_percent=12.34"}, 12.34},
        {{}, 0.0},
        {{"ok gamut_out_percent=1.00", "ok gamut_out_percent=2.50"}, 2.5},
        {{"ok gamut_out_percent=3.00", "ok gamut_out_percent=n/a"}, 3.0},
        {{"x gamut_out_percent=9 gamut_out_percent=4.25"}, 4.25},
        {{"ok gamut_out_percent= 5"}, 0.0},
        {{"ok 1x1 cmyk"}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ColorTool::gamutPercent(c.lines), c.percent) << c.lines.join(u'|').toStdString();
}

TEST(ColorTool, FailuresBecomeTheMessageTheUserSees) {
    struct Case {
        const char* what;
        QByteArray script;
        AppError expected;
    };
    // Only an error line at the very start of a line counts, and the last one wins despite later
    // noise. Every prefix occurrence is stripped, and a known system reason is translated. Without
    // such a line, the failure is the generic toolFailed under the conversion's name.
    const Case cases[] = {
        {"error line", "echo '오류: 입력 파일이 없습니다' >&2\nexit 1",
         AppError::toolMessage(QStringLiteral("입력 파일이 없습니다"))},
        {"the later error line wins",
         "echo '오류: 첫째' >&2\necho 'noise' >&2\necho '오류: 둘째' >&2\necho 'trailer' >&2\nexit 1",
         AppError::toolMessage(QStringLiteral("둘째"))},
        {"every prefix occurrence is removed", "echo '오류: 가 오류: 나' >&2\nexit 1",
         AppError::toolMessage(QStringLiteral("가 나"))},
        {"the system's reason in Korean", "echo '오류: 저장할 수 없습니다: No space left on device' >&2\nexit 1",
         AppError::toolMessage(QStringLiteral("저장할 수 없습니다: 저장 공간 부족"))},
        {"no error line", "echo 'Segmentation fault' >&2\nexit 1", AppError::toolFailed(QStringLiteral("색 변환"))},
        {"error line not at the start", "echo 'x 오류: nope' >&2\nexit 2",
         AppError::toolFailed(QStringLiteral("색 변환"))},
    };
    for (const Case& c : cases) {
        FakeBundle bundle;
        bundle.addScript(QStringLiteral("velink"), c.script);
        const AppError error = appErrorOf([&] { ColorTool::checkProfile(bundle.file(QStringLiteral("p.icc"))); });
        EXPECT_EQ(error, c.expected) << c.what;
        EXPECT_EQ(error.description(), c.expected.description()) << c.what;
    }
    // The generic failure's wording, checked once for the name the tool reports under.
    EXPECT_EQ(AppError::toolFailed(QStringLiteral("색 변환")).description(),
              QStringLiteral("색 변환 처리 중 문제가 생겼어요."));
}

TEST(ColorTool, ErrorLineWithExitZeroIsNoFailure) {
    FakeBundle bundle;
    bundle.addScript(QStringLiteral("velink"), "echo '오류: warning only' >&2\necho ok");
    // An error line alone is no failure: exit status 0 means success.
    EXPECT_NO_THROW(ColorTool::checkProfile(bundle.file(QStringLiteral("p.icc"))));
}

TEST(ColorTool, MissingVelinkIsReportedByItsName) {
    FakeBundle bundle;
    const AppError error = appErrorOf([&] { ColorTool::checkProfile(bundle.file("p.icc")); });
    // With no velink script in bin, the missing-tool message names velink.
    EXPECT_EQ(error.description(), QStringLiteral("velink 실행 파일을 찾을 수 없어요."));
}

// A picture made by ImageMagick, standing in for what velink may leave.
void magick(const QStringList& arguments) { ASSERT_EQ(QProcess::execute(QStringLiteral("convert"), arguments), 0); }

TEST(ColorTool, CmykAndCheckProfileArgumentLists) {
    FakeBundle bundle;
    magick({"-size", "3x2", "xc:white", "-colorspace", "CMYK", "-depth", "8", bundle.file("cmyk.tif")});
    // The fake copies the fixture only when its first argument is cmyk, so the check-profile call
    // writes nothing.
    bundle.addScript(QStringLiteral("velink"), recordingVelink("[ \"$1\" = cmyk ] && cp ../cmyk.tif \"$3\"\necho ok"));
    const QString in = bundle.file(QStringLiteral("in.png"));
    writeTestPng(in, Qt::red);
    const QString out = bundle.file(QStringLiteral("결과 파일.tif"));
    const QString profile = bundle.file(QStringLiteral("my profile.icc"));

    ColorTool::cmyk(in, out, 300.9, std::nullopt);
    // 300.9 dpi arrives as 300: the value is truncated, not rounded.
    EXPECT_EQ(recordedArgs(bundle), (QStringList{"cmyk", in, out, "--dpi", "300"}));

    ColorTool::cmyk(in, out, 150, profile);
    EXPECT_EQ(recordedArgs(bundle), (QStringList{"cmyk", in, out, "--dpi", "150", "--profile", profile}));

    ColorTool::checkProfile(profile);
    EXPECT_EQ(recordedArgs(bundle), (QStringList{"check-profile", profile}));
}

// velink ending well is not enough: the file it leaves must be the CMYK
// picture of the input that was asked for, as its header tells.
TEST(ColorTool, CmykOutputMustBeTheConversionAskedFor) {
    FakeBundle bundle;
    const QString in = bundle.file(QStringLiteral("in.png"));
    writeTestPng(in, Qt::red);  // 3 × 2
    const auto fixture = [&](const char* name) { return bundle.file(QString::fromLatin1(name)); };
    magick({"-size", "3x2", "xc:white", "-colorspace", "CMYK", "-depth", "8", fixture("cmyk.tif")});
    magick({"-size", "3x2", "xc:white", "-colorspace", "CMYK", "-depth", "8", fixture("cmyk.jpg")});
    magick({"-size", "4x2", "xc:white", "-colorspace", "CMYK", "-depth", "8", fixture("wide.tif")});
    magick({"-size", "3x2", "xc:white", "-depth", "8", "-type", "TrueColor", fixture("rgb.tif")});
    // big.tif is written uncompressed and then cut to two thirds of its size, so its pixel data
    // ends short of what its header describes.
    magick(
        {"-size", "300x200", "plasma:", "-colorspace", "CMYK", "-depth", "8", "-compress", "none", fixture("big.tif")});
    QFile big(fixture("big.tif"));
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    ASSERT_TRUE(big.resize(big.size() * 2 / 3));
    big.close();

    struct Case {
        const char* what;
        const char* output;
        QByteArray writes;  // the fake velink's work
        bool accepted;
    };
    // Only a CMYK file of the input's 3 × 2 size, in the format the output's extension names, is
    // accepted; anything else is toolFailed even though velink exits with 0.
    const Case cases[] = {
        {"CMYK TIFF of the input's size", "out.tif", "cp ../cmyk.tif \"$3\"", true},
        {"CMYK JPEG for a .jpg", "out.jpg", "cp ../cmyk.jpg \"$3\"", true},
        {"nothing", "out.tif", "true", false},
        {"text", "out.tif", "echo garbage > \"$3\"", false},
        {"an RGB TIFF", "out.tif", "cp ../rgb.tif \"$3\"", false},
        {"another size", "out.tif", "cp ../wide.tif \"$3\"", false},
        {"a TIFF cut short", "out.tif", "cp ../big.tif \"$3\"", false},
        {"a TIFF for a .jpg", "out.jpg", "cp ../cmyk.tif \"$3\"", false},
        {"a JPEG for a .tif", "out.tif", "cp ../cmyk.jpg \"$3\"", false},
    };
    for (const Case& c : cases) {
        const QString output = bundle.file(QStringLiteral("result/") + QString::fromLatin1(c.output));
        QDir().mkpath(bundle.file(QStringLiteral("result")));
        // Removing the last case's output keeps the nothing case from finding an earlier file.
        QFile::remove(output);
        // Every fake also prints the ok line, so success output alone cannot make a case pass.
        bundle.addScript(QStringLiteral("velink"), c.writes + "\necho 'ok 3x2 cmyk'");
        if (c.accepted) {
            EXPECT_NO_THROW(ColorTool::cmyk(in, output, 300, std::nullopt)) << c.what;
        } else {
            EXPECT_EQ(appErrorOf([&] { ColorTool::cmyk(in, output, 300, std::nullopt); }),
                      AppError::toolFailed(QStringLiteral("색 변환")))
                << c.what;
        }
    }
}

TEST(ColorTool, ProofOfAnotherSizeIsVelinksFailureAndSuchAMaskIsNone) {
    FakeBundle bundle;
    const QString input = bundle.file(QStringLiteral("input.png"));
    writeTestPng(input, Qt::green);  // 3 × 2
    writeTestPng(bundle.file(QStringLiteral("proof-fixture.png")), Qt::red);
    // Saved without checking and with uninitialised pixels; only its 5 × 5 size matters.
    QImage(5, 5, QImage::Format_RGBA8888).save(bundle.file(QStringLiteral("large.png")), "PNG");

    bundle.addScript(QStringLiteral("velink"), "cp ../large.png \"$3\"\necho 'ok gamut_out_percent=1.00'");
    // A proof whose size differs from the input fails the whole call.
    EXPECT_EQ(appErrorOf([&] { ColorTool::proof(input, std::nullopt); }),
              AppError::toolFailed(QStringLiteral("색 변환")));

    bundle.addScript(QStringLiteral("velink"),
                     "cp ../proof-fixture.png \"$3\"\ncp ../large.png \"$5\"\necho 'ok gamut_out_percent=1.00'");
    const ColorTool::Proof proof = ColorTool::proof(input, std::nullopt);
    EXPECT_EQ(proof.image.size(), QSize(3, 2));
    // A mask of another size does not fail the call; it is only dropped.
    EXPECT_FALSE(proof.mask.has_value());
}

// Only the last error line counts, however much the tool printed after it.
TEST(ColorTool, ErrorLineIsFoundBehindAFloodOfOtherLines) {
    FakeBundle bundle;
    bundle.addScript(QStringLiteral("velink"), "echo '오류: 프로필을 읽을 수 없습니다' >&2\nseq 1 100000 >&2\nexit 1");
    EXPECT_EQ(appErrorOf([&] { ColorTool::checkProfile(bundle.file(QStringLiteral("p.icc"))); }),
              AppError::toolMessage(QStringLiteral("프로필을 읽을 수 없습니다")));
}

TEST(ColorTool, RelativePathsAreMadeAbsoluteBecauseVelinkRunsInBin) {
    const QStringList args =
        ColorTool::cmykArguments(QStringLiteral("in.png"), QStringLiteral("out.tif"), 300, std::nullopt);
    // Relative paths are resolved against the current directory, since velink itself runs in bin.
    EXPECT_EQ(args[1], QDir::current().absoluteFilePath(QStringLiteral("in.png")));
    EXPECT_EQ(args[2], QDir::current().absoluteFilePath(QStringLiteral("out.tif")));
}

}  // namespace
