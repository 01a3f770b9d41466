/*
 * Tests how IccDescription reads ICC headers and descriptions, and what PdfDocument writes under a
 * print condition set before finish. The description cases use a real version 2 profile, the sRGB
 * profile from PdfPrintCondition, and copies whose tag table fields are corrupted through put32
 * and descEntry. Every malformed input must yield an empty string. The PDF cases draw a page,
 * apply a condition, and search qpdf's uncompressed rendering of the file for the colour operators
 * and spaces the condition must produce. Otherwise they expect finish to throw and leave no file.
 */
#include "Velmora/TextLayer/TextRenderer.h"
#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/pdf/IccDescription.h"
#include "Velmora/platform/pdf/PdfDocument.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Reads a whole file, or gives an empty array when it cannot be opened.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString shopProfile = QStringLiteral("/usr/share/color/icc/ghostscript/ps_cmyk.icc");

// Writes value big-endian, most significant byte first, the way ICC headers and tag tables store
// integers; at must leave four bytes in range.
void put32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
}

// Where the profile's 'desc' tag entry sits in its tag table.
qsizetype descEntry(const QByteArray& icc) {
    // Tag entries start at byte 132, after the 128-byte header and the 4-byte tag count, and take
    // 12 bytes each: signature, offset, size. The scan ignores the count and stops before an entry
    // would pass the end.
    for (qsizetype at = 132; at + 12 <= icc.size(); at += 12)
        if (icc.mid(at, 4) == "desc") return at;
    // -1 when no entry matches; the test asserts the real profile has one.
    return -1;
}

// One red title with a shadow, so the page holds both a colour fill and the shadow's soft-masked
// picture.
TextBlock redWords() {
    TextBlock block;
    block.id = QUuid::createUuid();
    block.position = QPointF(0.5, 0.5);
    block.scale = 0.1;
    TextItem title = block.newItem(TextRole::title);
    title.text = QStringLiteral("빨강 Red");
    title.color = RGBA{1, 0, 0, 1};
    title.effect = TextEffect::shadow;
    block.items = {title};
    return block;
}

// QDF mode with object streams off writes content streams uncompressed, so operators such as k and
// scn appear as plain text. The tool's status is not checked; an empty result is what the tests
// assert against.
QString qdfContent(const QString& pdf) {
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"),
               {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf, QStringLiteral("-")});
    qpdf.waitForFinished(60000);
    return QString::fromLatin1(qpdf.readAllStandardOutput());
}

}  // namespace

TEST(IccDescriptionTest, ReadsTheDescriptionOrNothing) {
    const QByteArray v2 = fileBytes(shopProfile);
    ASSERT_FALSE(v2.isEmpty()) << "ghostscript's ps_cmyk.icc is missing";
    const QByteArray v4 = PdfPrintCondition::srgbProfile();
    ASSERT_GE(descEntry(v2), 0);

    // In a tag entry the offset field sits 4 bytes in and the size field 8 bytes in; the tag count
    // lives at byte 128.
    QByteArray outside = v2;  // the tag starts past the end
    put32(outside, descEntry(v2) + 4, quint32(v2.size()) + 16);
    QByteArray overlong = v2;  // the tag runs past the end
    put32(overlong, descEntry(v2) + 8, quint32(v2.size()));
    QByteArray manyTags = v2;  // a tag count the file cannot hold
    put32(manyTags, 128, 0x10000000);

    const struct {
        const char* name;
        QByteArray icc;
        QString description;
    } cases[] = {
        {"version 2 text", v2, QStringLiteral("Artifex PS CMYK Profile")},
        {"multi-localised", v4, QStringLiteral("sRGB")},
        {"header only", v2.left(128), QString()},
        {"nothing", QByteArray(), QString()},
        {"tag outside", outside, QString()},
        {"tag too long", overlong, QString()},
        {"tag table too long", manyTags, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IccDescription::of(c.icc), c.description);
    }
    // colourSpace returns the four-byte header signature, padded with a space for RGB.
    EXPECT_EQ(IccDescription::colourSpace(v2), QByteArray("CMYK"));
    EXPECT_EQ(IccDescription::colourSpace(v4), QByteArray("RGB "));
}

class PdfPrintConditionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The page size in points is also passed below as the trim height, so the layout scales
    // against the whole page.
    const QSizeF page{200, 300};

    // A page of red words with a shadow over a small CMYK picture.
    void draw(PdfDocument& pdf) {
        const QByteArray icc = fileBytes(shopProfile);
        pdf.beginPage(page);
        // A 4 × 4 CMYK picture with every sample byte 20.
        pdf.setBackground(CmykPicture{4, 4, QByteArray(4 * 4 * 4, char(20)), icc, {}});
        for (const auto& line : TextRenderer::layout(redWords(), page, page.height()).lines)
            TextRenderer::draw(line, pdf.painter(), page);
        pdf.endPage();
    }
};

TEST_F(PdfPrintConditionTest, CmykPageDrawsInTheSwatchesInks) {
    const QString file = dir.filePath(QStringLiteral("inks.pdf"));
    PdfPrintCondition condition;
    condition.title = QStringLiteral("inks.pdf");
    condition.profile = fileBytes(shopProfile);
    // Each swatch maps an RGB colour to CMYK ink bytes 0–255. Red {0, 255, 204, 0} must come out
    // as 0 1 0.8 0 k, each byte divided by 255.
    condition.swatches = {{qRgb(255, 0, 0), {0, 255, 204, 0}},
                          {qRgb(0, 0, 0), {191, 178, 165, 229}},
                          {qRgb(255, 255, 255), {0, 0, 0, 0}}};
    {
        PdfDocument pdf(file);
        draw(pdf);
        // The condition is set after drawing and before finish; the failing case below shows it is
        // enforced when finish writes.
        pdf.setPrintCondition(condition);
        pdf.finish();
    }
    const QString qdf = qdfContent(file);
    ASSERT_FALSE(qdf.isEmpty());
    EXPECT_TRUE(qdf.contains(QStringLiteral("\n0 1 0.8 0 k\n"))) << "red's inks";
    EXPECT_TRUE(qdf.contains(QStringLiteral("/DeviceCMYK"))) << "the shadow and the group";
    // No RGB colour space and no RGB fill, stroke or scn operator may remain once every colour
    // maps to inks.
    for (const char* device : {"/DeviceRGB", " rg\n", " RG\n", " scn\n", " SCN\n"})
        EXPECT_FALSE(qdf.contains(QLatin1String(device))) << device;
    // The shadow: a picture all in its colour's inks, under its soft mask.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/SMask \\d+ 0 R")).match(qdf).hasMatch());
}

TEST_F(PdfPrintConditionTest, ColourWithoutInksFailsWithoutAFile) {
    const QString file = dir.filePath(QStringLiteral("no-inks.pdf"));
    PdfPrintCondition condition;
    condition.profile = fileBytes(shopProfile);
    // The swatches cover black and white but not the red of the text, so finish must throw.
    condition.swatches = {{qRgb(0, 0, 0), {0, 0, 0, 255}}, {qRgb(255, 255, 255), {0, 0, 0, 0}}};
    PdfDocument pdf(file);
    draw(pdf);
    pdf.setPrintCondition(condition);
    EXPECT_THROW(pdf.finish(), PlatformError);
    EXPECT_FALSE(QFile::exists(file));
    // Hidden files count too, so a leftover staging copy would fail this.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no staging file left";
}

TEST_F(PdfPrintConditionTest, RgbPageIsIccBasedSrgb) {
    const QString file = dir.filePath(QStringLiteral("srgb.pdf"));
    PdfPrintCondition condition;
    // With an RGB profile, colours must go through an ICC-based space named VelmoraRGB instead of
    // DeviceRGB.
    condition.profile = PdfPrintCondition::srgbProfile();
    {
        PdfDocument pdf(file);
        pdf.beginPage(page);
        QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        pdf.setBackground(picture);
        for (const auto& line : TextRenderer::layout(redWords(), page, page.height()).lines)
            TextRenderer::draw(line, pdf.painter(), page);
        pdf.endPage();
        pdf.setPrintCondition(condition);
        pdf.finish();
    }
    const QString qdf = qdfContent(file);
    ASSERT_FALSE(qdf.isEmpty());
    // The red text must be set as 1 0 0 in that named space.
    EXPECT_TRUE(qdf.contains(QStringLiteral("/VelmoraRGB cs 1 0 0 scn")));
    EXPECT_TRUE(qdf.contains(QStringLiteral("/ICCBased")));
    EXPECT_FALSE(qdf.contains(QStringLiteral("/ColorSpace /DeviceRGB")));
    // A CMYK print's page takes no RGB picture.
    PdfPrintCondition cmyk;
    cmyk.profile = fileBytes(shopProfile);
    PdfDocument wrong(dir.filePath(QStringLiteral("wrong.pdf")));
    wrong.beginPage(page);
    // An opaque RGB picture under a CMYK profile: finish must refuse it and leave no file.
    wrong.setBackground(QImage(4, 4, QImage::Format_RGB32));
    wrong.setPrintCondition(cmyk);
    EXPECT_THROW(wrong.finish(), PlatformError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("wrong.pdf"))));
}
