// The model's open path with sources stored as ink or cut short.
#include "ModelFixture.h"

#include "Velmora/AppModel/AppModel.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Uses the first print preset as the job's purpose, which these tests treat as A4.
Purpose a4() { return Purpose::print(PrintPreset::all().first()); }

// A print continued with ("이 결과로 이어서") comes back in the colours its
// proof showed, not through the naive ink formula, which made (200, 60, 40)
// into (221, 32, 26).
TEST(CmykSourceModel, ContinuingWithACmykPrintKeepsItsPrintedColours) {
    ModelFixture fixture;
    fixture.useRealTool("velink");
    // At A4 with bleed, the picture already has the print's size, so the print's colour comes only
    // from the ink conversion.
    QImage flat(2516, 3543, QImage::Format_RGB32);  // A4 with bleed: no upscaling
    flat.fill(QColor(200, 60, 40));
    const QString source = fixture.writePicture("red.png", flat);

    QTemporaryDir scratch;
    QImage patch(16, 16, QImage::Format_RGB32);
    patch.fill(QColor(200, 60, 40));
    ASSERT_TRUE(patch.save(scratch.filePath("patch.png")));
    // The expected colour is the velink program's proof of a small patch of the same red, read at
    // its middle pixel.
    QProcess velink;
    velink.start(QStringLiteral(VELMORA_BUNDLE_DIR "/bin/velink"),
                 {"proof", scratch.filePath("patch.png"), scratch.filePath("proof.png")});
    ASSERT_TRUE(velink.waitForFinished(60000));
    const QColor proofed = QImage(scratch.filePath("proof.png")).pixelColor(8, 8);

    for (PrintFormat format : {PrintFormat::cmykTiff, PrintFormat::cmykJpeg}) {
        SCOPED_TRACE(int(format));
        AppModel model;
        model.setPurpose(a4());
        model.setPrintFormat(format);
        model.open(source);
        model.run();
        // Waits up to 120 for the job to leave the running phase before its output is read.
        ASSERT_TRUE(waitFor([&] { return !model.phase().is(Phase::Kind::running); }, 120));
        ASSERT_TRUE(model.phase().is(Phase::Kind::done)) << model.phase().text().toStdString();
        const QString print = model.phase().output()->url;

        // Reopens the print as the source; it must take the print's absolute path and decode its
        // ink back to within 3 levels per channel of the proof.
        model.continueWithResult();
        ASSERT_TRUE(model.source());
        EXPECT_EQ(model.source()->url, QFileInfo(print).absoluteFilePath());
        // (1258, 1771) is about the middle of the 2516 × 3543 page.
        const QColor reopened = model.source()->image->pixelColor(1258, 1771);
        EXPECT_LE(std::abs(reopened.red() - proofed.red()), 3);
        EXPECT_LE(std::abs(reopened.green() - proofed.green()), 3);
        EXPECT_LE(std::abs(reopened.blue() - proofed.blue()), 3);
        // Checked for each format, so neither the run nor the reopening may leave a temporary
        // folder behind.
        EXPECT_EQ(fixture.temporaryFolders(), 0);
    }
}

TEST(CmykSourceModel, ASourceCutShortOnlyBeeps) {
    ModelFixture fixture;
    RecordingServices services;
    AppModel model(services.services());
    const QString good = fixture.writePicture("good.png", ModelFixture::gradient(40, 30));
    model.open(good);

    QImage noise(200, 150, QImage::Format_RGB32);
    // A fixed seed and a linear congruential step give every pixel a repeatable opaque colour; the
    // shift keeps the upper 24 bits as RGB.
    quint32 state = 99;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, 0xff000000u | ((state = state * 1664525u + 1013904223u) >> 8));
    const QString whole = fixture.sources() + "/whole.jpg";
    ASSERT_TRUE(noise.save(whole, "JPEG", 95));
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString cut = fixture.sources() + "/cut.jpg";
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Only the first half of the JPEG's bytes is written, so the file begins as a JPEG but ends
    // early.
    out.write(bytes.left(bytes.size() / 2));
    out.close();

    model.open(cut);
    // The failed open only beeps once: the earlier picture stays the source and the phase stays
    // ready, with no failure shown.
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(model.source()->url, good);
    EXPECT_TRUE(model.phase().is(Phase::Kind::ready));
}

}  // namespace
