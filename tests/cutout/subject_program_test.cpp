/*
 * Runs the velmora-subject program from the bundle with a model path, a picture and an output
 * path, and checks that unreadable input ends it with exit code 1, one fixed error line and no
 * output file.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

struct Outcome {
    int exitCode = -1;
    QString errorOutput;
};

Outcome runProgram(const QStringList& args) {
    QProcess program;
    program.start(QStringLiteral(VELMORA_BUNDLE_DIR "/bin/velmora-subject"), args);
    // If the program has not finished after 30 seconds, the default Outcome reports exit code -1;
    // a crash also gives -1.
    if (!program.waitForFinished(30000)) return {};
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardError()).trimmed()};
}

QByteArray png(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// The model program checks the picture before loading the network, so these
// run in moments; the model file only has to exist.
TEST(SubjectProgram, ABadPictureIsAClearErrorAndWritesNothing) {
    QImage square(32, 32, QImage::Format_RGB888);
    square.fill(Qt::gray);
    const QByteArray whole = png(square);
    QImage wide(48, 32, QImage::Format_RGB888);
    wide.fill(Qt::gray);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each case must be rejected: bytes that are no image, an empty file, the first half of a
    // valid PNG, and a 48 × 32 picture that is not square.
    const Case cases[] = {
        {"not a picture", "not a picture"},
        {"empty file", {}},
        {"cut short", whole.left(whole.size() / 2)},
        {"not square", png(wide)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString model = dir.filePath(u"model.onnx"_s), input = dir.filePath(u"picture.png"_s);
    const QString output = dir.filePath(u"subject.png"_s);
    // Opening the file for writing creates it empty; the temporary QFile closes it at once.
    QFile(model).open(QIODevice::WriteOnly);
    for (const Case& c : cases) {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        const Outcome run = runProgram({model, input, output});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.errorOutput, u"오류: 배경 지우기에 넘긴 그림을 읽을 수 없어요."_s) << c.what;
        EXPECT_FALSE(QFile::exists(output)) << c.what;
        EXPECT_FALSE(QFile::exists(output + u".part.png"_s)) << c.what;
    }
}
