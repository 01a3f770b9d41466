/*
 * Exercises PdfDocument from start to finish. Each test builds a PDF in a temporary folder through
 * beginPage, setBackground, painter drawing, endPage and finish. It then inspects the finished
 * file with external command-line tools (qpdf, pdfinfo, pdffonts, pdftotext, pdfimages and
 * ImageMagick's convert), started through run. The cases cover print boxes, embedded fonts, text
 * placement, CMYK and RGB background pictures, pages of different sizes and writing from another
 * thread. They also cover inputs that must throw PlatformError without leaving a file behind. The
 * CMYK cases stop at their first assertion when ghostscript's profile is absent from its fixed
 * path.
 */
#include "Velmora/platform/PlatformError.h"
#include "Velmora/TextLayer/TextRenderer.h"
#include "Velmora/platform/pdf/PdfDocument.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace velmora;

namespace {

// Points per millimetre: 72 points to the inch over 25.4 mm, about 2.835, so 213 mm becomes about
// 603.78 points.
constexpr double pointsPerMM = 72 / 25.4;

struct ToolRun {
    int status;
    QString output;
};

// Runs a tool with standard output and standard error merged and waits up to 60 seconds. A timeout
// or a crash gives status -1; otherwise the result holds the tool's exit code and all its output
// read as UTF-8.
ToolRun run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return {-1, QStringLiteral("did not finish")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// Gives an empty array when the profile cannot be opened, which is what the callers assert
// against.
QByteArray cmykProfile() {
    QFile file(QStringLiteral("/usr/share/color/icc/ghostscript/ps_cmyk.icc"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A centred three-line block: a title, an outlined price and a plain black body line, with
// position as a fraction of the page. Its texts are what pdftotext must later find.
TextBlock menuBlock() {
    TextBlock b;
    b.id = QUuid::createUuid();
    b.alignment = TextAlign::center;
    b.position = QPointF(0.5, 0.3);
    b.scale = 0.06;
    b.gap = 0.3;
    TextItem title = b.newItem(TextRole::title);
    title.text = "아메리카노";
    TextItem price = b.newItem(TextRole::price);
    price.text = "4,500원";
    price.effect = TextEffect::outline;
    TextItem body = b.newItem(TextRole::body);
    body.text = "Fresh roast";
    body.effect = TextEffect::plain;
    body.color = RGBA{0, 0, 0, 1};
    // Assigning the list replaces whatever items the block held, so the three edited copies are
    // exactly its items.
    b.items = {title, price, body};
    return b;
}

// The page of a print job: 213 × 300 mm with 1.5 mm bleed on every side.
struct Sheet {
    // The page includes the bleed. Trim insets 1.5 mm on each side, giving 210 × 297 mm, and
    // trimHeight is that 297 mm in points.
    QSizeF page{213 * pointsPerMM, 300 * pointsPerMM};
    QRectF trim = QRectF(QPointF(0, 0), page)
                      .adjusted(1.5 * pointsPerMM, 1.5 * pointsPerMM, -1.5 * pointsPerMM, -1.5 * pointsPerMM);
    double trimHeight = 297 * pointsPerMM;
};

// Lays the block out against the full page and trim height, then paints each line through the
// painter of the open page, so a page must already be begun.
void drawBlock(PdfDocument& pdf, const TextBlock& block, const Sheet& sheet) {
    for (const auto& line : TextRenderer::layout(block, sheet.page, sheet.trimHeight).lines)
        TextRenderer::draw(line, pdf.painter(), sheet.page);
}

// Returns the chosen capture group of the first match, with ^ anchoring at every line start. It
// returns -1 when nothing matches, which then fails any EXPECT_NEAR against a positive value.
double field(const QString& text, const QString& pattern, int group = 1) {
    const auto match = QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text);
    return match.hasMatch() ? match.captured(group).toDouble() : -1;
}

}  // namespace

class PdfDocumentTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder, removed with the fixture, so file names can repeat
    // across tests.
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(PdfDocumentTest, PrintPageWithCmykBackgroundAndText) {
    const QByteArray icc = cmykProfile();
    ASSERT_FALSE(icc.isEmpty()) << "ghostscript's ps_cmyk.icc is missing";
    const Sheet sheet;
    // 60 × 80 pixels at four bytes each, all zero before the loop below; the profile bytes travel
    // inside the picture.
    CmykPicture background{60, 80, QByteArray(60 * 80 * 4, char(0)), icc, {}};
    for (int i = 0; i < 60 * 80; ++i) background.samples[4 * i] = char(i % 256);  // some cyan

    const QString file = path("menu.pdf");
    {
        PdfDocument pdf(file);
        // The second rectangle, the whole page, is the bleed box and the third the trim box, which
        // the pdfinfo checks below read back.
        pdf.beginPage(sheet.page, QRectF(QPointF(0, 0), sheet.page), sheet.trim);
        pdf.setBackground(background);
        drawBlock(pdf, menuBlock(), sheet);
        pdf.endPage();
        pdf.finish();
    }

    const ToolRun check = run("qpdf", {"--check", file});
    EXPECT_EQ(check.status, 0) << check.output.toStdString();

    const ToolRun info = run("pdfinfo", {"-box", file});
    ASSERT_EQ(info.status, 0) << info.output.toStdString();
    // Expected values in points: w ≈ 603.78, h ≈ 850.39, b ≈ 4.25.
    const double w = 213 * pointsPerMM, h = 300 * pointsPerMM, b = 1.5 * pointsPerMM;
    const QString number = QStringLiteral("\\s+([-0-9.]+)");
    // Four numbers follow a box name: lower-left x and y, then upper-right x and y. Groups 3 and 4
    // are therefore width and height for a box starting at the origin.
    const QString box = number + number + number + number;
    for (const char* name : {"MediaBox", "BleedBox"}) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(field(info.output, QString("^%1:").arg(name) + box, 3), w, 0.01);
        EXPECT_NEAR(field(info.output, QString("^%1:").arg(name) + box, 4), h, 0.01);
    }
    EXPECT_NEAR(field(info.output, "^TrimBox:" + box, 1), b, 0.01);
    EXPECT_NEAR(field(info.output, "^TrimBox:" + box, 2), b, 0.01);
    EXPECT_NEAR(field(info.output, "^TrimBox:" + box, 3), w - b, 0.01);
    EXPECT_NEAR(field(info.output, "^TrimBox:" + box, 4), h - b, 0.01);

    const ToolRun fonts = run("pdffonts", {file});
    ASSERT_EQ(fonts.status, 0);
    EXPECT_TRUE(fonts.output.contains("BlackHanSans-Regular")) << fonts.output.toStdString();
    EXPECT_TRUE(fonts.output.contains("NanumGothicExtraBold")) << fonts.output.toStdString();
    // Drops the two header lines of pdffonts and any blank line, leaving one line per font.
    const QStringList fontLines = fonts.output.split('\n').mid(2).filter(QRegularExpression("\\S"));
    ASSERT_FALSE(fontLines.isEmpty());
    // The pattern spans the emb, sub and uni columns, so the subset column may read either way
    // while embedding and Unicode mapping must both be yes.
    for (const QString& line : fontLines)  // emb and uni columns
        EXPECT_TRUE(line.contains(QRegularExpression("\\byes\\s+(yes|no)\\s+yes\\b"))) << line.toStdString();

    const ToolRun text = run("pdftotext", {file, "-"});
    ASSERT_EQ(text.status, 0);
    for (const char* words : {"아메리카노", "4,500원", "Fresh roast"})
        EXPECT_TRUE(text.output.contains(QString::fromUtf8(words))) << text.output.toStdString();

    const ToolRun images = run("pdfimages", {"-list", file});
    ASSERT_EQ(images.status, 0);
    // Columns of pdfimages -list: type, width, height, colour space, components, bits. The picture
    // must stay a 60 × 80, 4-component, 8-bit ICC-based image.
    const QRegularExpression cmykLine("image\\s+60\\s+80\\s+icc\\s+4\\s+8");
    EXPECT_TRUE(cmykLine.match(images.output).hasMatch()) << images.output.toStdString();
}

// Text must stand where the layout puts it on the exact page, although Qt's
// writer works on a page rounded to whole points.
TEST_F(PdfDocumentTest, TextStandsWhereTheLayoutSays) {
    const Sheet sheet;
    TextBlock block = menuBlock();
    // Keeps only the plain body line, so the layout yields the single line whose place is checked.
    block.items = {block.items[2]};
    block.alignment = TextAlign::leading;
    block.position = QPointF(0.2, 0.7);
    const auto layout = TextRenderer::layout(block, sheet.page, sheet.trimHeight);
    ASSERT_EQ(layout.lines.size(), 1);
    const auto& line = layout.lines[0];

    const QString file = path("place.pdf");
    PdfDocument pdf(file);
    // The bleed rectangle is left empty; only the trim box is given.
    pdf.beginPage(sheet.page, {}, sheet.trim);
    drawBlock(pdf, block, sheet);
    // finish is called with the page still open, without endPage.
    pdf.finish();

    // -bbox prints each word with its box in points from the top-left corner of the page, the same
    // orientation as the layout's rectangles.
    const ToolRun bbox = run("pdftotext", {"-bbox", file, "-"});
    ASSERT_EQ(bbox.status, 0);
    const auto word =
        QRegularExpression(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">Fresh</word>")
            .match(bbox.output);
    ASSERT_TRUE(word.hasMatch()) << bbox.output.toStdString();
    // poppler's word box spans the embedded font's ascent and descent from
    // the baseline; half a point off would mean the page shift went wrong.
    const double base = TextRenderer::baseline(line);
    // The word's left must match the line's left edge, and its top and bottom the baseline minus
    // ascent and plus descent, each within 0.05 points.
    EXPECT_NEAR(word.captured(1).toDouble(), line.rect.left(), 0.05);
    EXPECT_NEAR(word.captured(2).toDouble(), base - line.ascent, 0.05);
    EXPECT_NEAR(word.captured(4).toDouble(), base + line.descent, 0.05);
}

TEST_F(PdfDocumentTest, RgbBackgroundKeepsItsTransparency) {
    // The top row is made fully transparent so the picture carries alpha, which must survive as a
    // soft mask.
    QImage picture(40, 30, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(QColor(200, 30, 30));
    for (int x = 0; x < 40; ++x) picture.setPixelColor(x, 0, Qt::transparent);

    const QString file = path("rgb.pdf");
    PdfDocument pdf(file);
    pdf.beginPage(QSizeF(200, 150));
    pdf.setBackground(picture);
    pdf.finish();

    EXPECT_EQ(run("qpdf", {"--check", file}).status, 0);
    const ToolRun images = run("pdfimages", {"-list", file});
    // The colour must arrive as a 3-component 8-bit RGB image and the alpha as a separate
    // 1-component grey smask of the same size.
    EXPECT_TRUE(QRegularExpression("image\\s+40\\s+30\\s+rgb\\s+3\\s+8").match(images.output).hasMatch())
        << images.output.toStdString();
    EXPECT_TRUE(QRegularExpression("smask\\s+40\\s+30\\s+gray\\s+1\\s+8").match(images.output).hasMatch())
        << images.output.toStdString();
}

TEST_F(PdfDocumentTest, BadInputFailsWithoutAFile) {
    const QByteArray icc = cmykProfile();
    ASSERT_FALSE(icc.isEmpty());
    QByteArray rgbProfile = icc;
    // Bytes 16 to 19 of an ICC header hold the data colour space signature, so this copy of a CMYK
    // profile now claims RGB.
    rgbProfile.replace(16, 4, "RGB ");
    // 10 × 10 pixels need 400 sample bytes. The cases give one byte too few, no profile, a profile
    // of the wrong colour space, and zero width.
    const struct {
        const char* name;
        CmykPicture picture;
    } pictures[] = {
        {"too few samples", CmykPicture{10, 10, QByteArray(399, 0), icc, {}}},
        {"no profile", CmykPicture{10, 10, QByteArray(400, 0), QByteArray(), {}}},
        {"an RGB profile", CmykPicture{10, 10, QByteArray(400, 0), rgbProfile, {}}},
        {"no pixels", CmykPicture{0, 10, QByteArray(), icc, {}}},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.name);
        // Every case reuses one file name, so each absence check also catches anything an earlier
        // case left.
        const QString file = path("bad.pdf");
        PdfDocument pdf(file);
        pdf.beginPage(QSizeF(100, 100));
        EXPECT_THROW(pdf.setBackground(c.picture), PlatformError);
        // The throw from setBackground must leave nothing on disk even while the document is alive
        // and its page open.
        EXPECT_FALSE(QFile::exists(file));
    }

    // Zero, negative, very large and NaN sizes must each be refused by beginPage itself.
    for (const QSizeF size : {QSizeF(0, 100), QSizeF(100, -5), QSizeF(20000, 100), QSizeF(qQNaN(), 100)}) {
        PdfDocument pdf(path("size.pdf"));
        EXPECT_THROW(pdf.beginPage(size), PlatformError);
    }

    {
        // A document with no page at all cannot be finished.
        PdfDocument empty(path("empty.pdf"));
        EXPECT_THROW(empty.finish(), PlatformError);
        EXPECT_FALSE(QFile::exists(path("empty.pdf")));
    }

    const QString unwritable = path("missing-folder/out.pdf");
    // Drawing succeeds; the failure must come from finish writing into a folder that does not
    // exist, and the error text must name the target path.
    PdfDocument pdf(unwritable);
    pdf.beginPage(QSizeF(100, 100));
    try {
        pdf.finish();
        FAIL() << "wrote into a missing folder";
    } catch (const PlatformError& error) {
        EXPECT_TRUE(error.description().contains(unwritable)) << error.description().toStdString();
    }
    EXPECT_FALSE(QFile::exists(unwritable));
}

// The print job writes its PDF on a background thread.
TEST_F(PdfDocumentTest, WritesOnAnotherThread) {
    const QString file = path("thread.pdf");
    // The lambda captures file by reference, which stays valid because join waits before the
    // checks read it.
    std::thread([&] {
        const Sheet sheet;
        PdfDocument pdf(file);
        pdf.beginPage(sheet.page, {}, sheet.trim);
        drawBlock(pdf, menuBlock(), sheet);
        pdf.finish();
    }).join();
    EXPECT_EQ(run("qpdf", {"--check", file}).status, 0);
    EXPECT_TRUE(run("pdftotext", {file, "-"}).output.contains(QString::fromUtf8("아메리카노")));
}

TEST_F(PdfDocumentTest, PagesKeepTheirOwnSizes) {
    const QString file = path("pages.pdf");
    PdfDocument pdf(file);
    // Fractional sizes show whether each page keeps its own exact size rather than the first
    // page's or a rounded one.
    pdf.beginPage(QSizeF(100.25, 200.75));
    pdf.painter().fillRect(QRectF(10, 10, 20, 20), Qt::red);
    pdf.endPage();
    // The second page stays empty and is left open for finish.
    pdf.beginPage(QSizeF(300.5, 100.4));
    pdf.finish();

    // -f and -l ask for the boxes of pages 1 and 2, printed with a Page n prefix on each line.
    const ToolRun info = run("pdfinfo", {"-box", "-f", "1", "-l", "2", file});
    ASSERT_EQ(info.status, 0);
    const QString number = QStringLiteral("\\s+([-0-9.]+)");
    // Group 4 is the upper-right y, the page height; below, group 3 is the upper-right x, the
    // width.
    EXPECT_NEAR(field(info.output, "^Page\\s+1 MediaBox:" + number + number + number + number, 4), 200.75, 0.01);
    EXPECT_NEAR(field(info.output, "^Page\\s+2 MediaBox:" + number + number + number + number, 3), 300.5, 0.01);
    EXPECT_NEAR(field(info.output, "^Page\\s+2 MediaBox:" + number + number + number + number, 4), 100.4, 0.01);
}

// Pictures are appended to Qt's document with their samples compressed once;
// whether compressed beforehand or by the document, every page's picture
// must come back sample for sample, and the document must stay well formed.
TEST_F(PdfDocumentTest, EveryPagesPictureComesBackSampleForSample) {
    const QByteArray icc = cmykProfile();
    ASSERT_FALSE(icc.isEmpty()) << "ghostscript's ps_cmyk.icc is missing";
    // Fills width × height × 4 bytes with a pattern that changes with index and seed, so the two
    // pictures and their channels differ.
    const auto picture = [&](int width, int height, int seed) {
        CmykPicture made{width, height, QByteArray(width * height * 4, char(0)), icc, {}};
        for (int i = 0; i < made.samples.size(); ++i) made.samples[i] = char((i * 7 + seed * 31 + i / 97) % 256);
        return made;
    };
    const CmykPicture first = picture(37, 23, 1);
    const CmykPicture second = picture(16, 41, 2);
    // compress empties samples while the picture stays valid, so the first page goes in already
    // compressed and the second is compressed by the document.
    CmykPicture compressed = first;
    compressed.compress();
    EXPECT_TRUE(compressed.isValid());
    EXPECT_TRUE(compressed.samples.isEmpty());

    const QString file = path("pages.pdf");
    {
        PdfDocument pdf(file);
        pdf.beginPage(QSizeF(200, 150));
        pdf.setBackground(compressed);
        pdf.painter().fillRect(QRectF(10, 10, 20, 20), Qt::red);
        // beginPage is called again without endPage; the file must still hold both pages.
        pdf.beginPage(QSizeF(120, 300));
        pdf.setBackground(second);
        pdf.finish();
    }
    const ToolRun check = run("qpdf", {"--check", file});
    EXPECT_EQ(check.status, 0) << check.output.toStdString();

    const QString prefix = path("picture");
    ASSERT_EQ(run("pdfimages", {"-tiff", file, prefix}).status, 0);
    // Compares with first, not compressed, because the samples of compressed are empty after
    // compress.
    const CmykPicture* expected[] = {&first, &second};
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        // The extracted TIFF carries no profile; ImageMagick gives its samples.
        const QString tif = prefix + QString("-%1.tif").arg(page, 3, 10, QChar('0'));
        const QString raw = prefix + QString("-%1.cmyk").arg(page);
        // convert writes bare 8-bit CMYK samples, four bytes per pixel, comparable byte for byte
        // with the source samples.
        ASSERT_EQ(run("convert", {tif, "-depth", "8", "cmyk:" + raw}).status, 0);
        QFile samples(raw);
        ASSERT_TRUE(samples.open(QIODevice::ReadOnly));
        const QByteArray back = samples.readAll();
        EXPECT_TRUE(back == expected[page]->samples);
    }
}
