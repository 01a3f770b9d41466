// Jobs end to end through the model: results, names, facts, failures,
// notifications and cancellation.
#include "ModelFixture.h"

#include "Velmora/AppModel/JobSteps.h"
#include "Velmora/AppModel/PrintJob.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/Basics/PrintPreset.h"
#include "Velmora/TextLayer/TextRenderer.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

Purpose a4() { return Purpose::print(PrintPreset::all().first()); }

// Runs the model's job and waits for its end.
void runToEnd(AppModel& model) {
    model.run();
    ASSERT_TRUE(model.phase().is(Phase::Kind::running));
    ASSERT_TRUE(waitFor([&] { return !model.phase().is(Phase::Kind::running); }, 120));
}

// A fake upscaler that reports progress and copies a prepared picture to
// its output (the argument after -o).
void fakeUpscaler(const ModelFixture& fixture, const QString& result, const QByteArray& extra = {}) {
    const QByteArray body = "out=''\nwhile [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=\"$2\"; shift; done\n"
                            "echo '25.00%' >&2\n" +
                            extra + "\ncp '" + result.toUtf8() + "' \"$out\"\necho '100.00%' >&2\n";
    fixture.addScript("realesrgan-ncnn-vulkan", body);
    fixture.addScript("velmora-upscale", body);
}

}  // namespace

TEST(Job, A4PngWithoutUpscale) {
    ModelFixture fixture;
    RecordingServices services;
    AppModel model(services.services());
    const QString source = fixture.writePicture("photo.png", ModelFixture::gradient(2480, 3508));
    model.open(source);
    runToEnd(model);
    ASSERT_TRUE(model.phase().is(Phase::Kind::done)) << model.phase().text().toStdString();
    const Output& output = *model.phase().output();
    EXPECT_EQ(QFileInfo(output.url).fileName(), QStringLiteral("photo_A4.png"));
    EXPECT_EQ(output.kind, Output::Kind::paper);
    EXPECT_EQ(output.summary, QStringLiteral("A4 · 2516 × 3543px · 300dpi"));
    EXPECT_FALSE(output.warning);
    ASSERT_EQ(output.facts.size(), 5);
    EXPECT_EQ(output.facts.mid(0, 4),
              (QStringList{"2516×3543px", "300dpi", "여백 포함 21.3×30cm", "인쇄 후 21×29.7cm"}));
    QImageReader reader(output.url);
    EXPECT_EQ(reader.size(), QSize(2516, 3543));
    const QImage written = reader.read();
    EXPECT_NEAR(written.dotsPerMeterX() * 0.0254, 300, 0.1);
    ASSERT_EQ(services.notifications.size(), 1);
    EXPECT_EQ(services.notifications[0].title, QStringLiteral("저장 완료"));
    EXPECT_EQ(services.notifications[0].body, QStringLiteral("photo_A4.png · A4 · 2516 × 3543px · 300dpi"));
    EXPECT_EQ(fixture.temporaryFolders(), 0);

    // Without bleed, and a second run beside the first.
    model.setBleed(false);
    runToEnd(model);
    ASSERT_TRUE(model.phase().is(Phase::Kind::done));
    EXPECT_EQ(QFileInfo(model.phase().output()->url).fileName(), QStringLiteral("photo_A4 2.png"));
    EXPECT_EQ(model.phase().output()->facts.mid(0, 3), (QStringList{"2480×3508px", "300dpi", "인쇄 후 21×29.7cm"}));
}

TEST(Job, PrintPlacement) {
    // Fit: a square picture centred with white bands, or transparent ones
    // with a cutout.
    QImage square(100, 100, QImage::Format_RGBA8888_Premultiplied);
    square.fill(Qt::black);
    const QSize canvas(200, 400);
    const QImage white = JobSteps::placed(square, canvas, false, {0, 0}, false);
    EXPECT_EQ(white.pixelColor(100, 10), QColor(Qt::white));
    EXPECT_EQ(white.pixelColor(100, 200), QColor(Qt::black));
    const QImage clear = JobSteps::placed(square, canvas, false, {0, 0}, true);
    EXPECT_EQ(clear.pixelColor(100, 10).alpha(), 0);

    // Fill: the focus decides which part of an overflowing picture stays.
    QImage halves(200, 100, QImage::Format_RGBA8888_Premultiplied);
    halves.fill(Qt::red);
    QPainter(&halves).fillRect(100, 0, 100, 100, Qt::blue);
    const struct {
        QPointF focus;
        QColor seen;
    } rows[] = {{{0, 0.5}, Qt::red}, {{1, 0.5}, Qt::blue}};
    for (const auto& row : rows) {
        const QImage filled = JobSteps::placed(halves, QSize(100, 100), true, row.focus, false);
        EXPECT_EQ(filled.pixelColor(50, 50), row.seen);
    }

    EXPECT_EQ(PrintJob::centimetres(210), QStringLiteral("21"));
    EXPECT_EQ(PrintJob::centimetres(213), QStringLiteral("21.3"));
}

// The part of a picture that shows when it fills the sheet, with its
// margin, and where it is drawn.
TEST(Job, ShownPartOfAFillingPicture) {
    const struct {
        const char* name;
        QSize size, canvas;
        QPointF focus;
        int margin;
        QRect part;
    } rows[] = {
        // 400 × 160 covering 200 × 320 at twice its size: 100 columns show.
        {"left", {400, 160}, {200, 320}, {0, 0.5}, 0, {0, 0, 100, 160}},
        {"right", {400, 160}, {200, 320}, {1, 0.5}, 0, {300, 0, 100, 160}},
        {"centre with margin", {400, 160}, {200, 320}, {0.5, 0.5}, 10, {140, 0, 120, 160}},
        {"margin beyond the picture", {400, 160}, {200, 320}, {0.2, 0.5}, 97, {0, 0, 257, 160}},
        {"fractional edges", {400, 160}, {210, 320}, {0.3, 0.5}, 0, {88, 0, 106, 160}},
        {"same proportions", {100, 150}, {200, 300}, {0.5, 0.5}, 5, {0, 0, 100, 150}},
        {"tall picture", {100, 400}, {200, 200}, {0.5, 1}, 0, {0, 300, 100, 100}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(JobSteps::shownPart(row.size, row.canvas, row.focus, row.margin), row.part);
    }

    // A part drawn where it lies in the whole gives the whole's sheet.
    QImage whole(400, 160, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            whole.setPixelColor(x, y, QColor((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    const QSize canvas(210, 320);
    const QPointF focus(0.3, 0.5);
    const QRect part = JobSteps::shownPart(whole.size(), canvas, focus, 2);
    const QImage expected = JobSteps::placed(whole, canvas, true, focus, false);
    const QImage fromPart =
        JobSteps::placed(JobSteps::Partial{whole.copy(part), part, whole.size()}, canvas, true, focus, false);
    EXPECT_EQ(fromPart, expected);
}

TEST(Job, PreScaleKeepsTheUpscaleWithinLimits) {
    EXPECT_DOUBLE_EQ(JobSteps::preScale(QSize(1000, 1000), std::nullopt), 1.0);
    const double s = JobSteps::preScale(QSize(4000, 3000), std::nullopt);
    EXPECT_NEAR(s, 0.7906, 1e-4);
    EXPECT_EQ(int(s * 4000), 3162);
    EXPECT_EQ(int(s * 3000), 2371);
    // A print asks for about twice what it needs, never below a quarter.
    EXPECT_DOUBLE_EQ(JobSteps::preScale(QSize(100, 100), 1.2), 0.6);
    EXPECT_DOUBLE_EQ(JobSteps::preScale(QSize(100, 100), 0.1), 0.25);
}

TEST(Job, EnlargeRedrawsToTheFactor) {
    ModelFixture fixture;
    const QString fourfold = fixture.writePicture("fourfold.png", ModelFixture::gradient(4000, 4000));
    fakeUpscaler(fixture, fourfold, "sleep 0.2\necho '50.00%' >&2");
    AppModel model;
    model.setPurpose(Purpose::enlarge(2));
    model.open(fixture.writePicture("small.png", ModelFixture::gradient(1000, 1000)));
    // The time left shows with the upscale's progress once a part is done.
    QStringList timesLeft;
    QObject::connect(&model, &AppModel::phaseChanged, [&] {
        const Phase& phase = model.phase();
        if (phase.is(Phase::Kind::running) && phase.progress()) {
            EXPECT_EQ(phase.text(), QStringLiteral("AI 업스케일 중"));
            timesLeft.append(phase.timeLeft());
        }
    });
    runToEnd(model);
    ASSERT_GE(timesLeft.size(), 3);
    EXPECT_EQ(timesLeft.front(), QString());  // at 0 %
    EXPECT_EQ(timesLeft[1], QStringLiteral("약 10초 남음"));
    ASSERT_TRUE(model.phase().is(Phase::Kind::done)) << model.phase().text().toStdString();
    const Output& output = *model.phase().output();
    EXPECT_EQ(QFileInfo(output.url).fileName(), QStringLiteral("small_2x.png"));
    EXPECT_EQ(output.kind, Output::Kind::compare);
    EXPECT_EQ(output.image->size(), QSize(2000, 2000));
    EXPECT_EQ(output.facts.mid(0, 2), (QStringList{"2000 × 2000px", "원본의 2배"}));
    EXPECT_EQ(fixture.temporaryFolders(), 0);
}

TEST(Job, FailuresAreShownAndNotified) {
    ModelFixture fixture;
    // velink that succeeds without writing anything.
    fixture.addScript("velink", "exit 0");
    RecordingServices services;
    AppModel model(services.services());
    model.setPrintFormat(PrintFormat::cmykTiff);
    model.open(fixture.writePicture("photo.png", ModelFixture::gradient(2480, 3508)));
    runToEnd(model);
    ASSERT_TRUE(model.phase().is(Phase::Kind::failed));
    EXPECT_EQ(model.phase().text(), QStringLiteral("색 변환 처리 중 문제가 생겼어요."));
    ASSERT_EQ(services.notifications.size(), 1);
    EXPECT_EQ(services.notifications[0].title, QStringLiteral("처리하지 못했어요"));
    EXPECT_EQ(services.notifications[0].body, model.phase().text());
    // Nothing under a result name, nothing staged.
    EXPECT_EQ(fixture.filesIn(fixture.sources()), QStringList{"photo.png"});

    // velink's own message reaches the user.
    fixture.addScript("velink", "echo '오류: 프로필이 없습니다' >&2\nexit 1");
    runToEnd(model);
    EXPECT_EQ(model.phase().text(), QStringLiteral("프로필이 없습니다"));
}

TEST(Job, CmykTiffWithTextAndItsPdf) {
    ModelFixture fixture;
    fixture.useRealTool("velink");
    AppModel model;
    model.setPrintFormat(PrintFormat::cmykTiff);
    model.open(fixture.writePicture("menu.png", ModelFixture::gradient(2480, 3508)));
    model.addText(TextPreset::titlePrice);
    // A block with nothing but blanks is not part of the job.
    model.addText(TextPreset::title);
    TextBlock blank = model.blocks().last();
    blank.items[0].text = QStringLiteral("  \n ");
    model.setBlock(blank.id, blank);
    runToEnd(model);
    ASSERT_TRUE(model.phase().is(Phase::Kind::done)) << model.phase().text().toStdString();
    const Output& output = *model.phase().output();
    EXPECT_EQ(QFileInfo(output.url).fileName(), QStringLiteral("menu_A4.tif"));
    EXPECT_TRUE(QFileInfo::exists(fixture.sources() + "/menu_A4.pdf"));
    EXPECT_EQ(output.facts.mid(output.facts.size() - 2), (QStringList{"CMYK TIFF", "+ PDF"}));
    EXPECT_EQ(fixture.filesIn(fixture.sources()), (QStringList{"menu.png", "menu_A4.pdf", "menu_A4.tif"}));
    EXPECT_EQ(fixture.temporaryFolders(), 0);
}

namespace {

// Runs a program to its end; its exit status.
int runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int largestDifference(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (qsizetype i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(int(uchar(a[i])) - int(uchar(b[i]))));
    return largest;
}

double meanDifference(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size() || a.isEmpty()) return 256;
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i) sum += std::abs(int(uchar(a[i])) - int(uchar(b[i])));
    return sum / double(a.size());
}

// The page against velink's conversion of the picture: equal (up to the
// level placing the picture may round) but where the text's shadows lie, a
// small share of the page.
void expectPageMatches(const QByteArray& page, const QByteArray& reference) {
    EXPECT_GT(largestDifference(page, reference), 1) << "the shadows are on the page";
    // The shadows of the title-and-price preset move the page by under 3
    // levels per sample on average (2.8 measured).
    EXPECT_LT(meanDifference(page, reference), 4.0);
}

QByteArray cmykSamples(const QString& tiff) {
    const QString raw = tiff + ".cmyk";
    if (runProgram("convert", {tiff, "-depth", "8", "cmyk:" + raw}) != 0) return {};
    QFile file(raw);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The PDF's page is the print's CMYK conversion without the raster text,
// although only the bands under the text are converted apart from the print:
// it matches velink's conversion of the picture with the text's shadows
// everywhere (up to the one level that placing the picture on the canvas may
// round).
TEST(Job, CmykPdfPageIsThePrintsConversionWithoutTheText) {
    ModelFixture fixture;
    fixture.useRealTool("velink");
    // A4 with bleed in pixels: the canvas is the picture itself.
    const QString source = fixture.writePicture("exact.png", ModelFixture::gradient(2516, 3543));
    QTemporaryDir scratch;
    const QString expected = scratch.filePath("expected.tif");
    ASSERT_EQ(runProgram(QStringLiteral(VELMORA_BUNDLE_DIR "/bin/velink"), {"cmyk", source, expected, "--dpi", "300"}),
              0);
    const QByteArray whole = cmykSamples(expected);
    ASSERT_EQ(whole.size(), 2516 * 3543 * 4);

    // A TIFF print lends the page its strips; a JPEG print has none to lend.
    for (const PrintFormat format : {PrintFormat::cmykTiff, PrintFormat::cmykJpeg}) {
        SCOPED_TRACE(int(format));
        AppModel model;
        model.setPrintFormat(format);
        model.open(source);
        model.addText(TextPreset::titlePrice);
        runToEnd(model);
        ASSERT_TRUE(model.phase().is(Phase::Kind::done)) << model.phase().text().toStdString();
        const QString print = model.phase().output()->url;
        const QString pdf = QFileInfo(print).dir().filePath(QFileInfo(print).completeBaseName() + ".pdf");
        const QString prefix = scratch.filePath(QFileInfo(pdf).completeBaseName());

        ASSERT_EQ(runProgram("pdfimages", {"-tiff", pdf, prefix}), 0);
        expectPageMatches(cmykSamples(prefix + "-000.tif"), whole);
        if (format == PrintFormat::cmykTiff) {  // the print itself carries the text
            EXPECT_GT(largestDifference(cmykSamples(print), whole), 100);
        }
    }
    EXPECT_EQ(fixture.temporaryFolders(), 0);
}

// The page takes velink's strips as they are, expecting strips of about a
// megabyte; a velink that cuts them otherwise (7 rows here) has the strips
// under the text converted again along its own, and the page is still the
// conversion without the text.
TEST(Job, CmykPdfPageFollowsVelinksOwnStrips) {
    ModelFixture fixture;
    fixture.addScript("velink",
                      "in=\"$2\"; out=\"$3\"; shift 3\n"
                      "\"" VELMORA_BUNDLE_DIR "/bin/velink\" cmyk \"$in\" \"$out.whole.tif\" \"$@\" || exit 1\n"
                      "tiffcp -r 7 -c lzw:2 \"$out.whole.tif\" \"$out\" && rm \"$out.whole.tif\"");
    AppModel model;
    model.setPrintFormat(PrintFormat::cmykTiff);
    const QString source = fixture.writePicture("exact.png", ModelFixture::gradient(2516, 3543));
    model.open(source);
    model.addText(TextPreset::titlePrice);
    runToEnd(model);
    ASSERT_TRUE(model.phase().is(Phase::Kind::done)) << model.phase().text().toStdString();

    QTemporaryDir scratch;
    const QString expected = scratch.filePath("expected.tif");
    ASSERT_EQ(runProgram(QStringLiteral(VELMORA_BUNDLE_DIR "/bin/velink"), {"cmyk", source, expected, "--dpi", "300"}),
              0);
    ASSERT_EQ(runProgram("pdfimages", {"-tiff", fixture.sources() + "/exact_A4.pdf", scratch.filePath("page")}), 0);
    const QByteArray whole = cmykSamples(expected);
    ASSERT_EQ(whole.size(), 2516 * 3543 * 4);
    expectPageMatches(cmykSamples(scratch.filePath("page-000.tif")), whole);
    EXPECT_EQ(fixture.temporaryFolders(), 0);
}

TEST(Job, VectorWarnsAboutTooManyPieces) {
    ModelFixture fixture;
    AppModel model;
    model.setPurpose(Purpose::vector());
    model.open(fixture.writePicture("logo.png", ModelFixture::gradient(64, 64)));
    for (int paths : {2000, 2001}) {
        SCOPED_TRACE(paths);
        fixture.addScript("vtracer", "out=''\nwhile [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=\"$2\"; shift; done\n"
                                     "{ echo '<svg>'; i=0; while [ $i -lt " +
                                         QByteArray::number(paths) +
                                         " ]; do "
                                         "echo '<path d=\"M0 0\"/>'; i=$((i+1)); done; echo '</svg>'; } > \"$out\"");
        runToEnd(model);
        ASSERT_TRUE(model.phase().is(Phase::Kind::done)) << model.phase().text().toStdString();
        const Output& output = *model.phase().output();
        EXPECT_EQ(output.kind, Output::Kind::vector);
        EXPECT_FALSE(output.image);
        EXPECT_EQ(output.warning.has_value(), paths > 2000);
        EXPECT_EQ(output.facts[0], QStringLiteral("조각 %1개").arg(paths));
        EXPECT_TRUE(output.summary.startsWith(QStringLiteral("SVG · 조각 %1개 · ").arg(paths)));
    }
    EXPECT_EQ(fixture.filesIn(fixture.sources()), (QStringList{"logo 2.svg", "logo.png", "logo.svg"}));
    // A vector result cannot be continued with.
    model.continueWithResult();
    EXPECT_TRUE(model.phase().is(Phase::Kind::done));
}

// Cancelling a slow step: the phase is ready at once, the tool is gone, no
// temporary folder, result file or notification stays, late progress
// changes nothing.
TEST(Job, CancelDuringUpscaleAndCmyk) {
    ModelFixture fixture;
    const QString fourfold = fixture.writePicture("fourfold.png", ModelFixture::gradient(400, 400));
    fakeUpscaler(fixture, fourfold, "sleep 30");
    // velink that writes a complete file late.
    fixture.addScript("velink", "out=\"$3\"\nsleep 30\necho data > \"$out\"");

    const struct {
        const char* name;
        Purpose purpose;
        PrintFormat format;
        QString step;
        int tools;  // with text, the PDF's page is converted beside the print
    } rows[] = {
        {"upscale", Purpose::enlarge(2), PrintFormat::png, QStringLiteral("AI 업스케일 중"), 1},
        {"cmyk", a4(), PrintFormat::cmykTiff, QStringLiteral("CMYK로 변환 중"), 1},
        {"cmyk with text", a4(), PrintFormat::cmykTiff, QStringLiteral("CMYK로 변환 중"), 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingServices services;
        AppModel model(services.services());
        model.setPurpose(row.purpose);
        model.setPrintFormat(row.format);
        model.open(fixture.writePicture("pic.png", ModelFixture::gradient(2480, 3508)));
        if (row.tools == 2) model.addText(TextPreset::titlePrice);
        model.run();
        ASSERT_TRUE(waitFor([&] { return model.phase().text() == row.step && childProcesses() >= row.tools; }, 60));
        model.cancel();
        EXPECT_TRUE(model.phase().is(Phase::Kind::ready));
        EXPECT_TRUE(waitFor([&] { return childProcesses() == 0 && model.runningWork() == 0; }, 10));
        QCoreApplication::processEvents();
        EXPECT_TRUE(model.phase().is(Phase::Kind::ready));
        EXPECT_TRUE(services.notifications.isEmpty());
        EXPECT_EQ(fixture.temporaryFolders(), 0);
        EXPECT_EQ(fixture.filesIn(fixture.sources()), (QStringList{"fourfold.png", "pic.png"}));
    }
}
