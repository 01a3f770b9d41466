// Fields, their effects and the derived values, without jobs.
#include "ModelFixture.h"

#include "Velmora/AppModel/Texts.h"
#include "Velmora/Basics/PrintPreset.h"

#include <gtest/gtest.h>

namespace {

// Returns the print purpose of the preset with this id; an unknown id falls back to the cutout
// purpose, so a misspelt id makes a comparison fail instead of crashing the test.
Purpose preset(const char* id) {
    for (const PrintPreset& p : PrintPreset::all())
        if (p.id == QLatin1String(id)) return Purpose::print(p);
    return Purpose::cutout();
}

}  // namespace

TEST(ModelState, AtStart) {
    // A model built without services starts empty: no source, status, plan or image, and A4 print
    // is the default purpose.
    AppModel model;
    EXPECT_TRUE(model.phase().is(Phase::Kind::empty));
    EXPECT_FALSE(model.status());
    EXPECT_FALSE(model.canRun());
    EXPECT_FALSE(model.printPlan());
    EXPECT_FALSE(model.displayImage());
    EXPECT_EQ(model.printerProfileName(), QStringLiteral("기본 (Coated CMYK)"));
    EXPECT_EQ(model.purpose(), preset("A4"));
    EXPECT_EQ(model.phaseKey(), QStringLiteral("empty"));
}

TEST(ModelState, OpenSetsOrientationFocusAndPhase) {
    ModelFixture fixture;
    RecordingServices services;
    AppModel model(services.services());
    const QString wide = fixture.writePicture("wide.png", ModelFixture::gradient(300, 200));
    // The focus set before opening is discarded: open recentres it to (0.5, 0.5).
    model.setFocus(QPointF(0.1, 0.9));
    model.open(wide);
    ASSERT_TRUE(model.source());
    // 300 × 200 is wider than tall, so open switches to landscape.
    EXPECT_TRUE(model.landscape());
    EXPECT_EQ(model.focus(), QPointF(0.5, 0.5));
    EXPECT_TRUE(model.phase().is(Phase::Kind::ready));
    EXPECT_TRUE(model.canRun());
    ASSERT_TRUE(model.status());
    EXPECT_EQ(model.status()->level, Status::Level::warning);  // 300 px is far too few for A4

    // Square counts as portrait.
    model.open(fixture.writePicture("square.png", ModelFixture::gradient(100, 100)));
    // 100 × 100 is not wider than tall, so the orientation goes back to portrait.
    EXPECT_FALSE(model.landscape());
}

TEST(ModelState, UnreadableFileOnlyBeeps) {
    ModelFixture fixture;
    RecordingServices services;
    AppModel model(services.services());
    const QString good = fixture.writePicture("good.png", ModelFixture::gradient(40, 30));
    model.open(good);
    const QString broken = fixture.sources() + "/broken.png";
    QFile f(broken);
    f.open(QIODevice::WriteOnly);
    f.write("not a picture");
    f.close();
    // Opening bytes that are not a picture only beeps once; the earlier source and the ready phase
    // stay.
    model.open(broken);
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(model.source()->url, good);
    EXPECT_TRUE(model.phase().is(Phase::Kind::ready));
}

// Effects run on every assignment, notifications only on a change.
TEST(ModelState, EffectsRunEvenWhenTheValueStays) {
    ModelFixture fixture;
    AppModel model;
    model.open(fixture.writePicture("wide.png", ModelFixture::gradient(300, 200)));
    ASSERT_TRUE(model.landscape());

    int landscapeSignals = 0;
    // Connected after open, so only emissions from the later assignments are counted.
    QObject::connect(&model, &AppModel::landscapeChanged, [&] { ++landscapeSignals; });
    // A shown failure stands for any shown result here.
    model.run();
    // The job runs asynchronously, so the event loop is pumped until the phase leaves running.
    ASSERT_TRUE(waitFor([&] { return !model.phase().is(Phase::Kind::running); }));
    ASSERT_TRUE(model.phase().is(Phase::Kind::failed));  // no tools in this bundle
    // Assigning the same value emits no landscapeChanged, yet still drops the shown failure back
    // to ready.
    model.setLandscape(true);
    EXPECT_EQ(landscapeSignals, 0);
    EXPECT_TRUE(model.phase().is(Phase::Kind::ready));

    // Showing the panel or selecting keeps a result.
    model.run();
    ASSERT_TRUE(waitFor([&] { return !model.phase().is(Phase::Kind::running); }));
    // Showing the text panel and clearing the selection leave the failure shown; the bleed change
    // afterwards clears it.
    model.setShowTextPanel(true);
    model.select(std::nullopt, false);
    EXPECT_TRUE(model.phase().is(Phase::Kind::failed));
    model.setBleed(false);
    EXPECT_TRUE(model.phase().is(Phase::Kind::ready));
}

TEST(ModelState, EnlargingBeyondTheLimitCannotRun) {
    ModelFixture fixture;
    AppModel model;
    // 6000 × 5000 enlarged 4 times gives 24000 × 20000 px, the size quoted in the status, and
    // running is refused.
    model.open(fixture.writePicture("big.png", ModelFixture::gradient(6000, 5000)));
    model.setPurpose(Purpose::enlarge(4));
    EXPECT_FALSE(model.canRun());
    ASSERT_TRUE(model.status());
    EXPECT_EQ(model.status()->text,
              QStringLiteral("4배는 너무 커요 (24000 × 20000px). 이미 A1까지 그대로 인쇄할 수 있어요."));
    EXPECT_EQ(model.status()->level, Status::Level::warning);
}

TEST(ModelState, StatusByPurpose) {
    ModelFixture fixture;
    AppModel model;
    model.open(fixture.writePicture("logo.png", ModelFixture::gradient(400, 300)));
    model.setPurpose(Purpose::vector());
    ASSERT_TRUE(model.status());
    // The expected text depends on whether the source is judged photo-like, which a gradient does
    // not settle, so both outcomes are accepted.
    EXPECT_EQ(model.status()->text,
              model.source()->isPhotoLike ? ModelTexts::vectorLooksLikePhoto : ModelTexts::vectorSuits);

    model.setPurpose(Purpose::enlarge(2));
    // Doubling 400 × 300 stays within the limit, so the status is ok and running is allowed.
    EXPECT_EQ(model.status()->level, Status::Level::ok);
    EXPECT_TRUE(model.canRun());
}

TEST(ModelState, PreferencesAreReadAndWritten) {
    ModelFixture fixture;
    const QString profile = fixture.sources() + "/shop.icc";
    QFile(profile).open(QIODevice::WriteOnly);

    // Each row gives stored preference strings (nullptr means the key is absent) and what the
    // model should read back from them at construction.
    const struct {
        const char* format;
        const char* profile;
        const char* pdf;
        PrintFormat expectedFormat;
        bool expectProfile;
        bool expectPdf;
    } rows[] = {
        {"cmykTiff", "shop", "true", PrintFormat::cmykTiff, true, true},
        {"bogus", nullptr, "bogus", PrintFormat::png, false, false},
        {"cmykJpeg", "gone", nullptr, PrintFormat::cmykJpeg, false, false},  // a vanished profile is ignored
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format);
        RecordingServices services;
        // The format key is always stored, while the pdf and profile keys only when given, so
        // absent keys exercise the defaults; a bogus format falls back to png and a bogus pdf
        // value reads as false.
        services.stored["printFormat"] = row.format;
        if (row.pdf) services.stored["printPdf"] = row.pdf;
        if (row.profile)
            services.stored["printerProfile"] =
                row.profile == QByteArray("shop") ? profile : fixture.sources() + "/gone.icc";
        // The model reads the stored preferences in its constructor, so they are filled in before
        // it is built.
        AppModel model(services.services());
        EXPECT_EQ(model.printFormat(), row.expectedFormat);
        EXPECT_EQ(model.printerProfile().has_value(), row.expectProfile);
        EXPECT_EQ(model.printPdf(), row.expectPdf);
        if (row.expectProfile) {
            // The profile's shown name is the file's base name, shop for shop.icc.
            EXPECT_EQ(model.printerProfileName(), QStringLiteral("shop"));
        }
    }

    // Fresh services with nothing stored, so every key checked below was written by the setters.
    RecordingServices services;
    AppModel model(services.services());
    model.setPrintFormat(PrintFormat::cmykJpeg);
    model.setPrinterProfile(profile);
    model.setPrintPdf(true);
    EXPECT_EQ(services.stored.value("printFormat"), QStringLiteral("cmykJpeg"));
    EXPECT_EQ(services.stored.value("printPdf"), QStringLiteral("true"));
    EXPECT_EQ(services.stored.value("printerProfile"), profile);
    // Clearing the profile removes the key instead of storing an empty value.
    model.setPrinterProfile(std::nullopt);
    EXPECT_FALSE(services.stored.contains("printerProfile"));
}

TEST(ModelState, BackToSourceAndContinue) {
    AppModel model;
    // With nothing opened, going back to the source leaves the model empty.
    model.backToSource();
    EXPECT_TRUE(model.phase().is(Phase::Kind::empty));
    model.continueWithResult();  // nothing shown: nothing happens
    EXPECT_TRUE(model.phase().is(Phase::Kind::empty));
}
