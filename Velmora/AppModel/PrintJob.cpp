#include "Velmora/AppModel/PrintJob.h"

#include "Velmora/AppModel/JobSteps.h"
#include "Velmora/AppModel/TextBands.h"
#include "Velmora/AppModel/WorkBeside.h"
#include "Velmora/AppModel/Texts.h"
#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/Basics/ResultFiles.h"
#include "Velmora/Basics/WorkFolder.h"
#include "Velmora/BundledTools/ColorTool.h"
#include "Velmora/BundledTools/Texts.h"
#include "Velmora/TextLayer/TextRenderer.h"
#include "Velmora/platform/Bitmap.h"
#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/pdf/CmykTiff.h"
#include "Velmora/platform/pdf/PdfDocument.h"
#include "Velmora/platform/pdf/PdfPrintCondition.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <stop_token>
#include <variant>
#include <vector>

namespace velmora::PrintJob {

namespace {

constexpr double pointsPerMM = 72.0 / 25.4;

QString extension(PrintFormat format) {
    switch (format) {
        case PrintFormat::png: return QStringLiteral("png");
        case PrintFormat::cmykTiff: return QStringLiteral("tif");
        case PrintFormat::cmykJpeg: return QStringLiteral("jpg");
    }
    return QStringLiteral("png");
}

CmykStrips readStrips(const QString& tif) {
    try {
        return CmykTiff::readStrips(tif);
    } catch (const PlatformError&) {
        throw AppError::cannotOpen();
    }
}

// velink's conversion of a working picture, as its TIFF holds it.
CmykStrips converted(const JobContext& context, const QImage& picture, const WorkFolder& folder, double dpi,
                     std::stop_token stop, const QString& name) {
    const QString png = folder.filePath(name + QStringLiteral(".png"));
    const QString tif = folder.filePath(name + QStringLiteral(".tif"));
    ImageFile::writePNG(picture, png, dpi, ImageFile::Compression::fast);
    ColorTool::cmyk(png, tif, dpi, context.job().printerProfile, stop);
    if (!QFileInfo::exists(tif)) throw AppError::toolFailed(BridgeTexts::colourConversion());
    return readStrips(tif);
}

// Every colour the text draws with, opaque, as the print's 8-bit canvas has
// it: fills, outlines and shadows, and the black and white a drawing starts
// from.
QList<QRgb> textColours(const QList<TextBlock>& blocks) {
    QList<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    for (const TextBlock& block : blocks)
        for (const TextItem& item : block.items) {
            const QColor fill = item.color.toQColor();
            for (const QRgb rgb : {qRgb(fill.red(), fill.green(), fill.blue()),
                                   TextRenderer::contrastColor(item.color).rgb() | 0xff000000u})
                if (!colours.contains(rgb)) colours.append(rgb);
        }
    return colours;
}

// The inks the print gives each colour: a strip of them converted by velink
// with the print's profile and intent, as the print's pixels are.
QList<CmykSwatch> swatches(const JobContext& context, const QList<QRgb>& colours, const WorkFolder& folder,
                           std::stop_token stop) {
    QImage strip(int(colours.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < strip.width(); ++x) strip.setPixel(x, 0, colours[x]);
    const QString png = folder.filePath(QStringLiteral("swatches.png"));
    const QString tif = folder.filePath(QStringLiteral("swatches.tif"));
    ImageFile::writePNG(strip, png, 72, ImageFile::Compression::fast);
    ColorTool::cmyk(png, tif, 72, context.job().printerProfile, stop);
    QByteArray inks;
    try {
        int width = 0;
        inks = CmykTiff::readSamples(tif, &width);
        if (width != strip.width() || inks.size() != 4 * colours.size())
            throw AppError::toolFailed(BridgeTexts::colourConversion());
    } catch (const PlatformError&) {
        throw AppError::toolFailed(BridgeTexts::colourConversion());
    }
    QList<CmykSwatch> result;
    for (qsizetype i = 0; i < colours.size(); ++i)
        result.append(CmykSwatch{
            colours[i],
            {quint8(inks[4 * i]), quint8(inks[4 * i + 1]), quint8(inks[4 * i + 2]), quint8(inks[4 * i + 3])}});
    return result;
}

// The blocks' shadows drawn into `rows`: the canvas's rows of the runs'
// strips, stacked, each as the print draws it. A page carries the shadows in
// its picture, in the page's own colours, blended as the print blends them;
// the vector text goes over them.
void drawShadows(QImage& rows, const QList<TextBlock>& blocks, const QSizeF& canvas, double trimHeightUnits,
                 const QList<TextBands::StripRun>& runs, int rowsPerStrip) {
    QList<TextRenderer::PlacedLine> shadowed;
    for (const TextBlock& block : blocks)
        for (const TextRenderer::PlacedLine& line : TextRenderer::layout(block, canvas, trimHeightUnits).lines)
            if (line.item.effect == TextEffect::shadow) shadowed.append(line);
    if (shadowed.isEmpty()) return;
    QPainter painter;
    if (!painter.begin(&rows)) throw AppError::cannotSave();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    int at = 0;
    for (const TextBands::StripRun& run : runs) {
        const int first = run.first * rowsPerStrip;
        const int count = std::min((run.first + run.count) * rowsPerStrip, int(canvas.height())) - first;
        painter.save();
        painter.setClipRect(QRect(0, at, rows.width(), count));
        painter.translate(0, at - first);
        for (const TextRenderer::PlacedLine& line : shadowed)
            TextRenderer::draw(line, painter, canvas, TextRenderer::Parts::shadow);
        painter.restore();
        at += count;
    }
    if (!painter.end()) throw AppError::cannotSave();
}

// Where drawing the blocks may change a canvas.
QList<QRectF> textAreas(const QList<TextBlock>& blocks, const QSizeF& canvas, double trimHeightUnits) {
    QList<QRectF> areas;
    for (const TextBlock& block : blocks)
        for (const TextRenderer::PlacedLine& line : TextRenderer::layout(block, canvas, trimHeightUnits).lines)
            areas.append(TextRenderer::inkBounds(line));
    return areas;
}

// The PDF page of a CMYK print is the print's conversion without the raster
// text (the text is vector on it). velink converts pixel by pixel and codes
// its TIFF strip by strip, so for a TIFF print only the strips under the text
// are converted again, from the canvas, beside the print's conversion; the
// page takes the print's strips as velink coded them, with those put in their
// place. A JPEG print has no strips to take: the whole canvas is converted.
//
// The strips under the text's ink are converted from the start, before the
// text is drawn. Strips it changed beyond them, or velink cutting its strips
// otherwise, have the changed strips converted once more, after.
class PageWithoutText {
public:
    // Of the canvas only the rows under the text's ink are kept (the text
    // can then be drawn into the canvas itself): elsewhere the print's rows
    // are the canvas's.
    PageWithoutText(const JobContext& context, const QImage& canvas, const QList<TextBlock>& blocks,
                    double trimHeightUnits, bool printIsTiff, const WorkFolder& folder, double dpi)
        : m_context(context), m_folder(folder), m_dpi(dpi), m_printIsTiff(printIsTiff), m_size(canvas.size()),
          m_rowsPerStrip(ColorTool::tiffRowsPerStrip(canvas.width())),
          m_expected(printIsTiff
                         ? TextBands::stripsUnder(textAreas(blocks, canvas.size(), trimHeightUnits), canvas.height(),
                                                  m_rowsPerStrip)
                         : QList<TextBands::StripRun>{{0, (canvas.height() + m_rowsPerStrip - 1) / m_rowsPerStrip}}),
          m_keptRow(size_t(canvas.height()), -1) {
        if (m_expected.isEmpty()) return;
        const QImage base = Bitmap::toSrgb(canvas);
        m_kept = printIsTiff ? TextBands::stacked(base, m_expected, m_rowsPerStrip) : base;
        drawShadows(m_kept, blocks, canvas.size(), trimHeightUnits, m_expected, m_rowsPerStrip);
        int kept = 0;
        for (const TextBands::StripRun& run : m_expected)
            for (int y = run.first * m_rowsPerStrip;
                 y < std::min((run.first + run.count) * m_rowsPerStrip, m_size.height()); ++y)
                m_keptRow[size_t(y)] = kept++;
        m_beside.emplace(context.stop(), [&context, stacked = m_kept, &folder, dpi](std::stop_token stop) {
            return converted(context, stacked, folder, dpi, stop, QStringLiteral("expected"));
        });
    }

    // The print, text drawn.
    void drawn(const QImage& print) {
        m_print = print;
        if (m_printIsTiff) m_changed = TextBands::changedStrips(baseRows(), print, m_rowsPerStrip);
    }

    CmykPicture page(const QString& print) {
        const CmykStrips page = m_printIsTiff ? fromPrint(print) : m_beside->take();
        if (page.width != m_size.width() || page.height != m_size.height())
            throw AppError::toolFailed(BridgeTexts::colourConversion());
        try {
            return CmykTiff::picture(page);
        } catch (const PlatformError&) {
            throw AppError::toolFailed(BridgeTexts::colourConversion());
        }
    }

private:
    // The canvas's rows, without the text.
    TextBands::Rows baseRows() const {
        return [this](int y) {
            const int kept = m_keptRow[size_t(y)];
            return kept >= 0 ? m_kept.constScanLine(kept) : m_print.constScanLine(y);
        };
    }

    CmykStrips fromPrint(const QString& printTiff) {
        CmykStrips page = readStrips(printTiff);
        const bool asExpected = page.rowsPerStrip == m_rowsPerStrip && TextBands::covers(m_expected, m_changed);
        if (asExpected && (m_changed.isEmpty() || TextBands::patch(page, m_beside->take(), m_expected))) return page;
        const QList<TextBands::StripRun> changed = TextBands::changedStrips(baseRows(), m_print, page.rowsPerStrip);
        if (changed.isEmpty()) return page;
        const CmykStrips again =
            converted(m_context, TextBands::stacked(baseRows(), m_size, changed, page.rowsPerStrip), m_folder, m_dpi,
                      m_context.stop(), QStringLiteral("changed"));
        if (!TextBands::patch(page, again, changed)) throw AppError::toolFailed(BridgeTexts::colourConversion());
        return page;
    }

    const JobContext& m_context;
    const WorkFolder& m_folder;
    const double m_dpi;
    const bool m_printIsTiff;
    const QSize m_size;
    const int m_rowsPerStrip;
    const QList<TextBands::StripRun> m_expected;
    QImage m_kept;               // the canvas's rows under the expected strips, stacked
    std::vector<int> m_keptRow;  // canvas row → row of m_kept, or −1
    QImage m_print;
    QList<TextBands::StripRun> m_changed;
    std::optional<WorkBeside<CmykStrips>> m_beside;
};

using Background = std::variant<QImage, CmykPicture>;

struct PdfPage {
    Background background;
    PdfPrintCondition condition;
};

// The companion PDF, made on a thread of its own from the start of the job:
// the page and its vector text first, then the background under them once
// the job hands it over.
class CompanionPdf {
public:
    CompanionPdf(const JobContext& context, const QString& path, const PrintPlan& plan, const QList<TextBlock>& blocks)
        : m_path(path), m_work(context.stop(), [path, plan, blocks, background = m_background.get_future().share()](
                                                   std::stop_token) { make(path, plan, blocks, background); }) {}
    ~CompanionPdf() {
        // A job that leaves early hands nothing over: the thread stops
        // waiting and writes nothing.
        m_background = std::promise<PdfPage>();
    }
    CompanionPdf(const CompanionPdf&) = delete;
    CompanionPdf& operator=(const CompanionPdf&) = delete;

    const QString& path() const { return m_path; }

    // Writes the file, or throws what went wrong.
    void finish(PdfPage page) {
        m_background.set_value(std::move(page));
        m_work.take();
    }

private:
    static void make(const QString& path, const PrintPlan& plan, const QList<TextBlock>& blocks,
                     const std::shared_future<PdfPage>& handed) {
        const double bleed = plan.bleed ? 2 * PrintPlan::bleedPerSideMM : 0;
        const QSizeF page(plan.paperWidthMM * pointsPerMM, plan.paperHeightMM * pointsPerMM);
        const double inset = bleed * 0.5 * pointsPerMM;
        const QRectF whole(QPointF(0, 0), page);
        try {
            PdfDocument pdf(path);
            pdf.beginPage(page, whole, whole.adjusted(inset, inset, -inset, -inset));
            QPainter& painter = pdf.painter();
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
            const double trimHeight = (plan.paperHeightMM - bleed) * pointsPerMM;
            for (const TextBlock& block : blocks)
                for (const TextRenderer::PlacedLine& line : TextRenderer::layout(block, page, trimHeight).lines)
                    TextRenderer::draw(line, painter, page, TextRenderer::Parts::glyphs);
            const PdfPage& given = handed.get();
            std::visit([&](const auto& picture) { pdf.setBackground(picture); }, given.background);
            pdf.setPrintCondition(given.condition);
            pdf.endPage();
            pdf.finish();
        } catch (const PlatformError&) {
            throw AppError::cannotSave();
        }
    }

    QString m_path;
    std::promise<PdfPage> m_background;
    WorkBeside<void> m_work;
};

QStringList facts(const PrintPlan& plan, const QImage& final, const QString& file, PrintFormat format, bool withPdf) {
    const double bleed = plan.bleed ? 2 * PrintPlan::bleedPerSideMM : 0;
    QStringList facts{QStringLiteral("%1×%2px").arg(final.width()).arg(final.height()),
                      QString::number(int(plan.preset.dpi)) + QStringLiteral("dpi")};
    if (plan.bleed)
        facts.append(ModelTexts::withBleedPrefix + centimetres(plan.paperWidthMM) + QStringLiteral("×") +
                     centimetres(plan.paperHeightMM) + ModelTexts::centimetres);
    facts.append(ModelTexts::afterTrimPrefix + centimetres(plan.paperWidthMM - bleed) + QStringLiteral("×") +
                 centimetres(plan.paperHeightMM - bleed) + ModelTexts::centimetres);
    facts.append(JobSteps::fileSize(file));
    if (format != PrintFormat::png) facts.append(shortLabel(format));
    if (withPdf) facts.append(ModelTexts::plusPdf);
    return facts;
}

}  // namespace

QString centimetres(double mm) {
    const double cm = mm / 10;
    if (cm == std::floor(cm)) return QString::number(qint64(cm));
    return QString::asprintf("%.1f", cm);
}

Output makePrint(const JobContext& context, const PrintPreset& preset) {
    const Job& job = context.job();
    if (!job.plan) throw AppError::cannotOpen();
    const PrintPlan& plan = *job.plan;
    const double bleed = plan.bleed ? 2 * PrintPlan::bleedPerSideMM : 0;
    // Text always brings its PDF; a print shop may want one without.
    const bool withPdf = !job.blocks.isEmpty() || job.printPdf;
    const bool cmyk = job.printFormat != PrintFormat::png;
    const QString ext = extension(job.printFormat);
    ResultFiles result(job.source.url, job.prefix + QStringLiteral("_") + preset.id, ext,
                       withPdf ? QStringList{QStringLiteral("pdf")} : QStringList{});

    const QSize target(plan.targetWidth, plan.targetHeight);
    JobSteps::Partial image = JobSteps::Partial::of(*job.image);
    if (plan.needsUpscale) {
        const double rx = double(plan.targetWidth) / job.image->width();
        const double ry = double(plan.targetHeight) / job.image->height();
        // Filling the sheet cuts part of the picture off: that part is not
        // enlarged.
        image = job.fill ? JobSteps::upscaledShown(context, *job.image, std::max(rx, ry), target, job.focus)
                         : JobSteps::Partial::of(JobSteps::upscaled(context, *job.image, std::min(rx, ry)));
    }

    context.update(preset.id + ModelTexts::fittingSuffix);
    QImage canvas = JobSteps::placed(image, target, job.fill, job.focus, job.usesCutout);
    image = {};

    std::optional<CompanionPdf> pdf;
    if (withPdf) pdf.emplace(context, result.staging(QStringLiteral("pdf")), plan, job.blocks);

    const QSizeF canvasSize(canvas.width(), canvas.height());
    const double trimHeightUnits = (plan.paperHeightMM - bleed) * (canvas.height() / plan.paperHeightMM);
    std::optional<WorkFolder> folder;
    if (cmyk) folder.emplace();
    std::optional<PageWithoutText> cmykPage;
    std::optional<WorkBeside<QList<CmykSwatch>>> inks;
    if (withPdf && cmyk) {
        cmykPage.emplace(context, canvas, job.blocks, trimHeightUnits, job.printFormat == PrintFormat::cmykTiff,
                         *folder, preset.dpi);
        inks.emplace(context.stop(), [&context, colours = textColours(job.blocks), &folder](std::stop_token stop) {
            return swatches(context, colours, *folder, stop);
        });
    }

    // A PNG print's PDF has the canvas itself under its text; a CMYK print's
    // page keeps what it needs, and the text is drawn into the canvas.
    QImage final = cmyk ? std::move(canvas) : canvas;
    if (!job.blocks.isEmpty()) {
        context.update(ModelTexts::addingText);
        ImageFile::drawText(final, job.blocks, trimHeightUnits);
        if (cmykPage) cmykPage->drawn(final);
    }
    context.check();

    const QString print = result.staging(ext);
    if (!cmyk) {
        ImageFile::writePNG(final, print, preset.dpi);
    } else {
        context.update(ModelTexts::convertingToCmyk);
        const QString png = folder->filePath(QStringLiteral("rgb.png"));
        ImageFile::writePNG(final, png, preset.dpi, ImageFile::Compression::fast);
        // velink writes under the staging name, placed only when the
        // conversion finished and the job was not cancelled: a killed
        // conversion never leaves a file under a result's name.
        ColorTool::cmyk(png, print, int(preset.dpi), job.printerProfile, context.stop());
        if (!QFileInfo::exists(print)) throw AppError::toolFailed(BridgeTexts::colourConversion());
        context.check();
    }

    if (pdf) {
        try {
            if (!cmykPage) {
                // As the print's text is drawn: over the picture in sRGB.
                if (!Bitmap::isAppForm(canvas)) canvas = Bitmap::toSrgb(std::move(canvas));
                drawShadows(canvas, job.blocks, canvasSize, trimHeightUnits, {{0, 1}}, canvas.height());
            }
            PdfPage page{cmykPage ? Background(cmykPage->page(print)) : Background(canvas), {}};
            // The name it is placed under unless a clash moves it on.
            page.condition.title = QFileInfo(result.firstFree()).completeBaseName() + QStringLiteral(".pdf");
            if (const auto* picture = std::get_if<CmykPicture>(&page.background)) {
                // The profile the print's TIFF carries: the shop's file as
                // read, or the built-in one.
                page.condition.profile = picture->iccProfile;
                page.condition.swatches = inks->take();
            } else {
                page.condition.profile = PdfPrintCondition::srgbProfile();
            }
            context.check();
            pdf->finish(std::move(page));
        } catch (...) {
            // The print is whole and stays for the user; only its PDF failed.
            if (!context.stop().stop_requested()) {
                try {
                    JobSteps::placeResult(context, result);
                } catch (const std::exception&) {}
            }
            throw;
        }
    }
    inks.reset();
    cmykPage.reset();
    folder.reset();
    const QStringList placed = JobSteps::placeResults(context, result);
    const QString& file = placed.first();

    Output output;
    output.url = file;
    output.kind = Output::Kind::paper;
    output.image = final;
    output.summary =
        preset.id + QStringLiteral(" · %1 × %2px · %3dpi").arg(final.width()).arg(final.height()).arg(int(preset.dpi));
    if (plan.isShort()) output.warning = plan.shortWarning();
    output.facts = facts(plan, final, file, job.printFormat, withPdf);
    if (pdf && placed.size() > 1) output.companion = placed.at(1);
    return output;
}

}  // namespace velmora::PrintJob
