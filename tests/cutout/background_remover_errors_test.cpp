#include "FakeBundle.h"
#include "ThrownAppError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <cerrno>
#include <csignal>
#include <future>
#include <thread>

#include "Velmora/BackgroundRemover/BackgroundRemover.h"
#include "Velmora/BackgroundRemover/Texts.h"
#include "Velmora/platform/Cancellation.h"

using namespace velmora;

namespace {

// Both names are relative to the bundle's bin directory, as the real model's path in the first
// test shows.
const QString kProgram = QStringLiteral("velmora-subject");
const QString kModelFile = QStringLiteral("models/isnet-general-512.onnx");

// Builds a light 120x90 picture with an opaque blue 40x30 block at (40, 30), so the remover has
// something visible and the call gets as far as the model program.
QImage someSubject() {
    QImage picture(120, 90, QImage::Format_RGBA8888);
    picture.fill(QColor(240, 240, 236));
    for (int y = 30; y < 60; ++y)
        for (int x = 40; x < 80; ++x) picture.setPixelColor(x, y, QColor(30, 90, 160));
    return picture;
}

// The real model program in a throw-away bundle, with a model file of our own.
void addRealProgram(const FakeBundle& bundle, const QByteArray& model) {
    // The program is linked rather than copied. An ASSERT failure here returns only from this
    // helper, not from the calling test.
    ASSERT_TRUE(
        QFile::link(QStringLiteral(VELMORA_BUNDLE_DIR "/bin/velmora-subject"), QDir(bundle.bin()).filePath(kProgram)));
    QDir(bundle.bin()).mkpath(QStringLiteral("models"));
    bundle.addFile(kModelFile, model, 0644);
}

// Signal 0 is never delivered and only checks that the process exists. ESRCH means no such
// process, while EPERM would mean it still exists.
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

TEST(BackgroundRemoverErrors, AMissingOrBrokenModelIsAClearErrorAndNoCrash) {
    QFile real(QStringLiteral(VELMORA_BUNDLE_DIR "/bin/") + kModelFile);
    ASSERT_TRUE(real.open(QIODevice::ReadOnly)) << "the model has not been fetched";
    // Reading 1 << 20 bytes takes the first 1048576 bytes of the real model, which gives a model
    // file that is cut short.
    const QByteArray truncated = real.read(1 << 20);
    struct Case {
        const char* what;
        QByteArray model;
        QString message;
    };
    const Case cases[] = {
        {"garbage", QByteArray("not a network", 13), QStringLiteral("배경 지우기 모델 파일을 읽을 수 없어요.")},
        {"empty", QByteArray(), QStringLiteral("배경 지우기 모델 파일을 읽을 수 없어요.")},
        {"cut short", truncated, QStringLiteral("배경 지우기 모델 파일을 읽을 수 없어요.")},
    };
    for (const Case& c : cases) {
        FakeBundle bundle;
        addRealProgram(bundle, c.model);
        const AppError error = appErrorOf([] { BackgroundRemover::removeBackground(someSubject()); });
        EXPECT_EQ(error, AppError::toolMessage(c.message)) << c.what;
    }

    // This program exits at once without writing anything, but the missing model file must be
    // reported before the program's silence matters.
    FakeBundle noModel;
    noModel.addScript(kProgram, "exit 0");
    EXPECT_EQ(appErrorOf([] { BackgroundRemover::removeBackground(someSubject()); }),
              AppError::toolMessage(RemoverTexts::modelMissing));

    FakeBundle noProgram;
    EXPECT_EQ(appErrorOf([] { BackgroundRemover::removeBackground(someSubject()); }), AppError::toolMissing(kProgram));
}

TEST(BackgroundRemoverErrors, AModelProgramThatMisbehavesFailsWithoutAResult) {
    struct Case {
        const char* what;
        QByteArray script;
        AppError expected;
    };
    const Case cases[] = {
        {"writes nothing", "exit 0", AppError::toolFailed(kProgram)},
        {"writes a mask of the wrong size", "cp \"$(dirname \"$0\")/small.png\" \"$3\"",
         AppError::toolFailed(kProgram)},
        {"fails with a reason", "echo '오류: 모델이 멈췄어요.' >&2; exit 1",
         AppError::toolMessage(QStringLiteral("모델이 멈췄어요."))},
        {"fails without a reason", "exit 3", AppError::toolFailed(kProgram)},
    };
    for (const Case& c : cases) {
        FakeBundle bundle;
        bundle.addScript(kProgram, c.script);
        // The mask is saved for the copy case only, and a one-byte model file is enough for the
        // model file to be present.
        QImage small(20, 20, QImage::Format_Grayscale16);
        small.fill(Qt::white);
        small.save(bundle.file(QStringLiteral("bin/small.png")));
        QDir(bundle.bin()).mkpath(QStringLiteral("models"));
        bundle.addFile(kModelFile, "x", 0644);
        EXPECT_EQ(appErrorOf([] { BackgroundRemover::removeBackground(someSubject()); }), c.expected) << c.what;
    }
}

TEST(BackgroundRemoverErrors, AMissingFineModelIsAClearErrorWhenAFinerLookIsWanted) {
    FakeBundle bundle;
    // An unsure answer (one half everywhere) asks for the finer model, which
    // this bundle lacks.
    bundle.addScript(kProgram, "cp \"$(dirname \"$0\")/unsure.png\" \"$3\"");
    QImage unsure(512, 512, QImage::Format_Grayscale16);
    // fromRgbF(0.5, ...) stores about 32768 of 65535 in each 16-bit pixel, which is neither
    // clearly subject nor clearly background.
    unsure.fill(QColor::fromRgbF(0.5, 0.5, 0.5));
    ASSERT_TRUE(unsure.save(bundle.file(QStringLiteral("bin/unsure.png"))));
    QDir(bundle.bin()).mkpath(QStringLiteral("models"));
    bundle.addFile(kModelFile, "x", 0644);
    EXPECT_EQ(appErrorOf([] { BackgroundRemover::removeBackground(someSubject()); }),
              AppError::toolMessage(RemoverTexts::modelMissing));
}

TEST(BackgroundRemoverErrors, NothingVisibleIsNoSubjectWithoutRunningTheModel) {
    FakeBundle bundle;
    // The script leaves a marker file if it is ever run, so the marker's absence after both calls
    // proves that neither the transparent picture nor the null one started the program.
    bundle.addScript(kProgram, "touch \"$(dirname \"$0\")/ran\"");
    QDir(bundle.bin()).mkpath(QStringLiteral("models"));
    bundle.addFile(kModelFile, "x", 0644);
    QImage clear(64, 48, QImage::Format_RGBA8888);
    clear.fill(Qt::transparent);
    for (const QImage& picture : {clear, QImage()})
        EXPECT_EQ(appErrorOf([&] { BackgroundRemover::removeBackground(picture); }), AppError::noSubject());
    EXPECT_FALSE(QFile::exists(bundle.file(QStringLiteral("bin/ran"))));
}

TEST(BackgroundRemoverErrors, CancellingARunningCutOutEndsTheModelProgram) {
    FakeBundle bundle;
    // $$ is the shell's PID, and exec replaces the shell with sleep under that same PID, so the
    // recorded PID is the process that cancellation must end.
    bundle.addScript(kProgram, "echo $$ > \"$(dirname \"$0\")/pid\"; exec sleep 30");
    QDir(bundle.bin()).mkpath(QStringLiteral("models"));
    bundle.addFile(kModelFile, "x", 0644);
    const QString pidFile = bundle.file(QStringLiteral("bin/pid"));

    std::stop_source stop;
    // The call runs on another thread so this thread can wait for the PID and then request the
    // stop. The lambda returns true only when Cancelled is thrown.
    auto running = std::async(std::launch::async, [&] {
        try {
            BackgroundRemover::removeBackground(someSubject(), stop.get_token());
        } catch (const Cancelled&) {
            return true;
        }
        return false;
    });
    pid_t pid = 0;
    // Polls at most 500 times, 10 ms apart, which waits about 5 s for the script to record its
    // PID.
    for (int i = 0; i < 500 && pid == 0; ++i) {
        QFile f(pidFile);
        if (f.open(QIODevice::ReadOnly)) pid = f.readAll().trimmed().toInt();
        if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(pid, 0) << "the model program never started";
    stop.request_stop();
    // Sleep would last 30 s, so being ready within 10 s shows that the cancellation ended the wait
    // early.
    ASSERT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(running.get()) << "cancellation is reported as Cancelled";
    // An unreaped child still answers kill(pid, 0), so this check also needs the child to have
    // been waited for.
    EXPECT_TRUE(processGone(pid)) << "no model program remains";
}
