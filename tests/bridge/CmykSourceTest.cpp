// CMYK pictures opened through the velink the build puts into the bundle:
// in their printed colours, upright, and without leaving work behind.
#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/BundledTools/ColorTool.h"
#include "Velmora/platform/Bundle.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

using namespace velmora;

namespace {

class CmykSource : public ::testing::Test {
protected:
    // Skips unless the real velink is built into the bundle folder; the root override then points
    // tool lookups at that folder.
    void SetUp() override {
        if (!QFileInfo(QStringLiteral(VELMORA_BUNDLE_DIR "/bin/velink")).isExecutable())
            GTEST_SKIP() << "velink has not been built into " VELMORA_BUNDLE_DIR "/bin";
        Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR));
        // Work folders land in a temporary folder of this test alone.
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    }
    void TearDown() override {
        // Clears the override and puts TMPDIR back to the value saved in SetUp.
        Bundle::setRootOverride(std::nullopt);
        qputenv("TMPDIR", savedTmp);
    }

    QString file(const QString& name) const { return dir.filePath(name); }
    // Work folders still present below the temporary folder.
    QStringList workLeft() const {
        // An absent Velmora folder gives an empty list, which counts as nothing left.
        return QDir(tmp.filePath(QStringLiteral("Velmora"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    // The CMYK print velink makes of an RGB picture.
    QString print(const QImage& picture, const QString& name) {
        const QString source = file(name + QStringLiteral(".png"));
        EXPECT_TRUE(picture.save(source));
        const QString out = file(name);
        // 300 dpi and no profile; the output format follows the extension in name, .tif or .jpg.
        ColorTool::cmyk(source, out, 300, std::nullopt);
        return out;
    }

    QTemporaryDir dir, tmp;
    QByteArray savedTmp;
};

// Flat 8 × 8 patches, so that a JPEG's blocks each hold one colour.
QImage patches() {
    const QColor colours[] = {
        {200, 60, 40}, {255, 0, 255},   {0, 0, 255},     {0, 255, 0},  {255, 255, 0},   {0, 255, 255},
        {255, 0, 0},   {128, 128, 128}, {255, 255, 255}, {0, 0, 0},    {224, 172, 140}, {110, 160, 220},
        {60, 120, 50}, {70, 40, 20},    {250, 220, 230}, {20, 30, 80},
    };
    QImage image(32, 32, QImage::Format_RGB32);
    QPainter painter(&image);
    // Patch i fills column i % 4 and row i / 4 of 8-pixel cells, so patch 0 covers pixels 0..7 in
    // both directions and contains (2, 2).
    for (int i = 0; i < 16; ++i) painter.fillRect(QRect(8 * (i % 4), 8 * (i / 4), 8, 8), colours[i]);
    return image;
}

TEST_F(CmykSource, APrintReopenedShowsWhatTheProofShowed) {
    const QImage source = patches();
    ASSERT_TRUE(source.save(file(QStringLiteral("proof-in.png"))));
    const QImage proof = ColorTool::proof(file(QStringLiteral("proof-in.png")), std::nullopt)
                             .image.convertToFormat(QImage::Format_RGB32);
    // Each print format is reopened through ImageFile::load and compared channel by channel with
    // the proof of the same source.
    for (const QString& name : {QStringLiteral("print.tif"), QStringLiteral("print.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        const QImage reopened = ImageFile::load(print(source, name)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(reopened.size(), source.size());
        int largest = 0;
        double sum = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb a = reopened.pixel(x, y), b = proof.pixel(x, y);
                for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                    largest = std::max(largest, std::abs(d));
                    sum += std::abs(d);
                }
            }
        // At most 3 levels off in any channel, and at most 1 level on average over 32 × 32 pixels
        // × 3 channels = 3072 values.
        EXPECT_LE(largest, 3);
        EXPECT_LE(sum / (32 * 32 * 3), 1.0);
        // The patch (200, 60, 40) keeps its hue instead of the naive
        // formula's (221, 32, 26).
        const QColor red = reopened.pixelColor(2, 2);
        EXPECT_GT(red.green(), 40);
        // Checked after each format, so work left by the first print is caught before the second
        // runs.
        EXPECT_TRUE(workLeft().isEmpty());
    }
}

// The red quarter of a landscape picture, stored with an orientation.
QImage markedLandscape() {
    QImage image(48, 24, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    // Red fills the top-left quarter, 24 × 12 of the 48 × 24 picture; the rest is blue.
    QPainter(&image).fillRect(QRect(0, 0, 24, 12), QColor(255, 0, 0));
    return image;
}

// Builds a JPEG APP1 segment with a fixed Exif header carrying the given orientation.
QByteArray exifApp1(quint16 orientation) {
    // The length 24 is passed because the literal holds zero bytes, which would otherwise end the
    // string early.
    QByteArray tiff("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
    char value[4] = {0, 0, 0, 0};
    // The orientation goes big-endian into the first two of four bytes, the other two staying
    // zero; four more zero bytes follow.
    qToBigEndian<quint16>(orientation, value);
    tiff += QByteArray(value, 4) + QByteArray(4, '\0');
    char length[2];
    // The JPEG segment length counts its own two bytes, hence the payload size plus 2.
    qToBigEndian<quint16>(quint16(tiff.size() + 2), length);
    return QByteArray("\xff\xe1", 2) + QByteArray(length, 2) + tiff;
}

// Thresholds rather than exact values, since the colours pass through CMYK conversion and JPEG.
bool isRed(const QColor& c) { return c.red() > 150 && c.blue() < 100; }

TEST_F(CmykSource, OrientationIsAppliedAsForAnyPicture) {
    const QString jpeg = print(markedLandscape(), QStringLiteral("turned.jpg"));
    QFile f(jpeg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The segment is inserted right after the file's first two bytes, before the rest of the JPEG.
    f.write(bytes.left(2) + exifApp1(6) + bytes.mid(2));
    f.close();

    const QString tiff = print(markedLandscape(), QStringLiteral("turned.tif"));
    // The TIFF gets its orientation from the tiffset tool, with tag 274 set to 6, so this test
    // needs tiffset on the PATH.
    ASSERT_EQ(QProcess::execute(QStringLiteral("tiffset"),
                                {QStringLiteral("-s"), QStringLiteral("274"), QStringLiteral("6"), tiff}),
              0);

    for (const QString& path : {jpeg, tiff}) {
        SCOPED_TRACE(path.toStdString());
        // Orientation 6: turned a quarter clockwise, the red corner goes to
        // the top right.
        const QImage turned = ImageFile::load(path);
        // Upright, the 48 × 24 picture becomes 24 × 48: (18, 6) in the top right is red and (6, 6)
        // is not.
        EXPECT_EQ(turned.size(), QSize(24, 48));
        EXPECT_TRUE(isRed(turned.pixelColor(18, 6)));
        EXPECT_FALSE(isRed(turned.pixelColor(6, 6)));
    }
}

TEST_F(CmykSource, FailuresAreTheApplicationsMessagesAndLeaveNoWork) {
    const QString whole = print(patches(), QStringLiteral("whole.jpg"));
    QFile f(whole);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString cut = file(QStringLiteral("cut.jpg"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Keeps only the first half of a valid CMYK JPEG's bytes.
    out.write(bytes.left(bytes.size() / 2));
    out.close();

    // Returns the kind of AppError that load throws; if load succeeds it records a failure and
    // returns cannotSave, a kind neither expectation uses.
    const auto kindOf = [](const QString& path) {
        try {
            ImageFile::load(path);
        } catch (const AppError& e) {
            return e.kind();
        }
        ADD_FAILURE() << "opened " << path.toStdString();
        return AppError::Kind::cannotSave;
    };
    // A CMYK JPEG cut in half is the picture's fault.
    EXPECT_EQ(kindOf(cut), AppError::Kind::cannotOpen);
    EXPECT_TRUE(workLeft().isEmpty());

    // Without velink the tool is missing.
    QTemporaryDir emptyBundle;
    QDir(emptyBundle.path()).mkpath(QStringLiteral("bin"));
    // Points the bundle at an empty bin; TearDown clears the override afterwards.
    Bundle::setRootOverride(emptyBundle.path());
    // A valid CMYK JPEG still needs velink to open, so without it loading fails as toolMissing.
    EXPECT_EQ(kindOf(whole), AppError::Kind::toolMissing);
    EXPECT_TRUE(workLeft().isEmpty());
}

}  // namespace
