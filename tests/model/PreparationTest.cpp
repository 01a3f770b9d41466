// The print-colour proof and the cutout, prepared in the background.
#include "ModelFixture.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// A velink whose proof copies the input as proof and mask, says the share,
// and remembers the size it was given; `delay` seconds first.
void fakeProof(const ModelFixture& fixture, const QString& record, const char* delay = "0",
               const char* percent = "12.3") {
    // The fake velink answers two commands. For "proof" it waits `delay` seconds and copies the
    // input file to proof.png and mask.png beside it. It also copies the input to `record`, then
    // prints an "ok" line carrying `percent`. "check-profile" always succeeds, and any other
    // command exits 1. Because of `record`, a test can look at exactly the image the model handed
    // to the proof.
    fixture.addScript("velink",
                      QByteArray("case \"$1\" in\n"
                                 "proof) in=\"$2\"; sleep ") +
                          delay +
                          "\n"
                          "  dir=$(dirname \"$in\"); cp \"$in\" \"$dir/proof.png\"; cp \"$in\" \"$dir/mask.png\"\n"
                          "  cp \"$in\" '" +
                          record.toUtf8() +
                          "'\n"
                          "  echo 'ok gamut_out_percent=" +
                          percent +
                          "'; exit 0;;\n"
                          "check-profile) exit 0;;\n"
                          "esac\nexit 1");
}

}  // namespace

TEST(Preparation, ProofFollowsItsInputs) {
    ModelFixture fixture;
    // The record lands one folder above the sources folder, so the copy is not among the files the
    // model works on.
    const QString record = fixture.sources() + "/../seen.png";
    fakeProof(fixture, record);
    AppModel model;
    // Turning proofing on before any source is open must not start work.
    model.setProofEnabled(true);  // no source: nothing to do
    EXPECT_FALSE(model.isProofing());

    model.open(fixture.writePicture("big.png", ModelFixture::gradient(6000, 4000)));
    // Opening a source while proofing is enabled starts the proof at once, before any event loop
    // turn.
    EXPECT_TRUE(model.isProofing());
    ASSERT_TRUE(waitFor([&] { return !model.isProofing(); }));
    // On failure, the proof error is printed beside the assertion.
    ASSERT_TRUE(model.proof()) << model.proofError().value_or(QString()).toStdString();
    // The share comes from the "gamut_out_percent=12.3" text the fake script prints.
    EXPECT_DOUBLE_EQ(model.proof()->percent, 12.3);
    // The proof is given a reduced copy, not the 6000 × 4000 original. At 1600 wide the height is
    // 4000 × 1600 / 6000 = 1066.67, which lands on 1066.
    EXPECT_EQ(QImageReader(record).size(), QSize(1600, 1066));
    EXPECT_TRUE(model.displayMask());

    // Another profile: the shown proof is dropped at once, a new one follows.
    const QString profile = fixture.sources() + "/shop.icc";
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The fake check-profile accepts it.
    QFile(profile).open(QIODevice::WriteOnly);
    model.setPrinterProfile(profile);
    // A new profile drops the mask immediately, before the new proof is ready.
    EXPECT_FALSE(model.displayMask());
    // Waiting only for isProofing to end is not enough; a proof must also be present again.
    ASSERT_TRUE(waitFor([&] { return !model.isProofing() && model.proof(); }));
    EXPECT_TRUE(model.proof()->key.endsWith(profile));
}

TEST(Preparation, ProofStartedForOldInputsIsDiscarded) {
    ModelFixture fixture;
    const QString record = fixture.sources() + "/../seen.png";
    // A one-second delay keeps the first proof running while the profile changes underneath it.
    fakeProof(fixture, record, "1");
    AppModel model;
    model.setProofEnabled(true);
    model.open(fixture.writePicture("a.png", ModelFixture::gradient(300, 200)));
    ASSERT_TRUE(model.isProofing());
    const QString profile = fixture.sources() + "/shop.icc";
    QFile(profile).open(QIODevice::WriteOnly);
    model.setPrinterProfile(profile);
    // The first proof ends with a stale key; a second starts for the profile.
    ASSERT_TRUE(waitFor([&] { return model.proof().has_value(); }));
    // The surviving proof carries the current key, so a result for the old inputs was not kept.
    EXPECT_EQ(model.proof()->key, model.proofKey());
}

TEST(Preparation, FailedProofStaysUntilAnInputChanges) {
    ModelFixture fixture;
    // The expected message below is this stderr line with its leading prefix and colon removed.
    fixture.addScript("velink", "echo '오류: 프로필을 읽을 수 없습니다' >&2\nexit 1");
    AppModel model;
    model.setProofEnabled(true);
    model.open(fixture.writePicture("a.png", ModelFixture::gradient(300, 200)));
    ASSERT_TRUE(waitFor([&] { return !model.isProofing(); }));
    EXPECT_EQ(model.proofError(), QStringLiteral("프로필을 읽을 수 없습니다"));
    // Unchanged inputs: not tried again, the message stays.
    model.setProofEnabled(true);
    EXPECT_FALSE(model.isProofing());
    EXPECT_TRUE(model.proofError());
    // An explicit retry, and a change of inputs, try again.
    model.retryProof();
    EXPECT_TRUE(model.isProofing());
    ASSERT_TRUE(waitFor([&] { return !model.isProofing(); }));
    // A new file is a new input, so a proof starts again.
    model.open(fixture.writePicture("b.png", ModelFixture::gradient(300, 200)));
    EXPECT_TRUE(model.isProofing());
    ASSERT_TRUE(waitFor([&] { return !model.isProofing(); }));
}

TEST(Preparation, CutoutThenProofOfTheCutout) {
    ModelFixture fixture;
    // The fake subject model stands in for the real one in the cutout step.
    fixture.fakeSubjectModel();
    const QString record = fixture.sources() + "/../seen.png";
    fakeProof(fixture, record);
    AppModel model;
    model.setProofEnabled(true);
    model.setRemoveBackground(true);
    // A dark subject on a plain light backdrop.
    QImage picture(240, 180, QImage::Format_RGB32);
    // The subject is an 80 × 60 blue rectangle covering x 80–159 and y 60–119. The corners stay
    // backdrop.
    picture.fill(QColor(235, 235, 230));
    for (int y = 60; y < 120; ++y)
        for (int x = 80; x < 160; ++x) picture.setPixelColor(x, y, QColor(30, 60, 160));
    model.open(fixture.writePicture("product.png", picture));
    EXPECT_TRUE(model.isPreparingCutout());
    // Running is blocked while the cutout is being prepared.
    EXPECT_FALSE(model.canRun());
    EXPECT_EQ(model.status()->text, QStringLiteral("배경을 찾는 중…"));
    ASSERT_TRUE(waitFor([&] { return !model.isPreparingCutout() && !model.isProofing(); }));
    ASSERT_TRUE(model.cutout()) << model.cutoutFailed().value_or(QString()).toStdString();
    EXPECT_TRUE(model.canRun());
    ASSERT_TRUE(model.proof());
    // The proof key is expected to contain a `true` field between bars once the background is
    // removed.
    EXPECT_TRUE(model.proof()->key.contains(QStringLiteral("|true|")));
    // The proof's input was the cutout: its corner is transparent.
    EXPECT_EQ(QImage(record).pixelColor(0, 0).alpha(), 0);
}

TEST(Preparation, CutoutOfAReplacedSourceIsDiscarded) {
    ModelFixture fixture;
    fixture.fakeSubjectModel();
    AppModel model;
    // The cutout purpose prepares a cutout without any proof.
    model.setPurpose(Purpose::cutout());
    QImage first(200, 200, QImage::Format_RGB32);
    first.fill(Qt::white);
    for (int y = 50; y < 150; ++y)
        for (int x = 50; x < 150; ++x) first.setPixelColor(x, y, Qt::black);
    model.open(fixture.writePicture("first.png", first));
    ASSERT_TRUE(model.isPreparingCutout());
    // The same pixels opened again are another source.
    model.open(fixture.writePicture("second.png", first));
    ASSERT_TRUE(waitFor([&] { return !model.isPreparingCutout(); }));
    ASSERT_TRUE(model.cutout());
    // Waiting until no work is running also lets the discarded cutout finish before the checks.
    EXPECT_TRUE(waitFor([&] { return model.runningWork() == 0; }));
    EXPECT_EQ(model.source()->url, fixture.sources() + "/second.png");
    EXPECT_EQ(model.cutout()->image->size(), QSize(200, 200));
}

TEST(Preparation, EmptyPictureHasNoSubject) {
    ModelFixture fixture;
    fixture.fakeSubjectModel();
    AppModel model;
    model.setPurpose(Purpose::cutout());
    QImage plain(120, 90, QImage::Format_RGB32);
    // A single flat colour leaves nothing to separate from the backdrop.
    plain.fill(QColor(200, 200, 200));
    model.open(fixture.writePicture("plain.png", plain));
    ASSERT_TRUE(waitFor([&] { return !model.isPreparingCutout(); }));
    EXPECT_EQ(model.cutoutFailed(), QStringLiteral("배경과 구분되는 피사체를 찾지 못했어요."));
    EXPECT_FALSE(model.canRun());
    // A missing subject is shown as a warning, not as an error.
    EXPECT_EQ(model.status()->level, Status::Level::warning);
}

TEST(Preparation, PrinterProfileIsCheckedBeforeUse) {
    ModelFixture fixture;
    RecordingServices services;
    AppModel model(services.services());
    // nextChosenFile is the path handed back when the model asks for a file to choose.
    services.nextChosenFile = fixture.sources() + "/shop.icc";
    QFile(services.nextChosenFile).open(QIODevice::WriteOnly);

    // A failing check-profile must reject the chosen file and raise an alert.
    fixture.addScript("velink", "echo '오류: CMYK 출력 프로필이 아닙니다' >&2\nexit 1");
    model.choosePrinterProfile();
    ASSERT_TRUE(waitFor([&] { return !services.alerts.isEmpty(); }));
    // The alert joins a heading and the tool's message, with its prefix removed, using " / ".
    EXPECT_EQ(services.alerts[0], QStringLiteral("이 파일은 쓸 수 없어요 / CMYK 출력 프로필이 아닙니다"));
    EXPECT_FALSE(model.printerProfile());

    // Replacing the script makes the same file pass the check.
    fixture.addScript("velink", "exit 0");
    model.choosePrinterProfile();
    ASSERT_TRUE(waitFor([&] { return model.printerProfile().has_value(); }));
    // The name shown is the file name without its .icc extension.
    EXPECT_EQ(model.printerProfileName(), QStringLiteral("shop"));
}
