#include "Velmora/AppModel/PrintJob.h"

#include "Velmora/AppModel/JobSteps.h"
#include "Velmora/AppModel/TextBands.h"
#include "Velmora/AppModel/Texts.h"
#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/Basics/WorkFolder.h"
#include "Velmora/BundledTools/ColorTool.h"
#include "Velmora/BundledTools/Texts.h"
#include "Velmora/TextLayer/TextRenderer.h"
#include "Velmora/platform/Bitmap.h"
#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/ResultFile.h"
#include "Velmora/platform/pdf/CmykTiff.h"
#include "Velmora/platform/pdf/PdfDocument.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <stop_token>
#include <variant>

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

// Removes a staging file on every way out unless it was moved into place.
class StagedFile {
public:
    explicit StagedFile(const QString& result) : m_path(ResultFile::stagingPath(result)) {}
    ~StagedFile() { QFile::remove(m_path); }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// velink writes its CMYK file under a staging name beside the result, which
// is renamed to the result only when the conversion finished and the job was
// not cancelled: a killed conversion never leaves a file under the result's
// name.
void convertToCmyk(const JobContext& context, const QString& png, const QString& result, double dpi) {
    const StagedFile staged(result);
    ColorTool::cmyk(png, staged.path(), dpi, context.job().printerProfile, context.stop());
    if (!QFileInfo::exists(staged.path())) throw AppError::toolFailed(BridgeTexts::colourConversion());
    context.check();
    ResultFile::moveIntoPlace(staged.path(), result);
    context.placed(result);
}

using Background = std::variant<QImage, CmykPicture>;

CmykStrips readStrips(const QString& tif) {
    try {
        return CmykTiff::readStrips(tif);
    } catch (const PlatformError&) {
        throw AppError::cannotOpen();
    }
}

// velink's conversion of a working picture, as its TIFF holds it.
CmykStrips converted(const JobContext& context, const QImage& picture, const WorkFolder& folder, double dpi,
                     std::stop_token stop) {
    const QString png = folder.filePath(QStringLiteral("bands.png"));
    const QString tif = folder.filePath(QStringLiteral("bands.tif"));
    ImageFile::writePNG(picture, png, dpi, ImageFile::Compression::fast);
    ColorTool::cmyk(png, tif, dpi, context.job().printerProfile, stop);
    if (!QFileInfo::exists(tif)) throw AppError::toolFailed(BridgeTexts::colourConversion());
    return readStrips(tif);
}

// A conversion on its own thread, beside the print's. It stops with the job,
// and when the print fails, so that no conversion outlives the job.
class ConversionBeside {
public:
    ConversionBeside(const JobContext& context, const QImage& picture, const WorkFolder& folder, double dpi)
        : m_forward(context.stop(), [this] { m_stop.request_stop(); }) {
        m_result = std::async(std::launch::async, [&context, picture, &folder, dpi, stop = m_stop.get_token()] {
            return converted(context, picture, folder, dpi, stop);
        });
    }
    ~ConversionBeside() {
        m_stop.request_stop();
        if (m_result.valid()) m_result.wait();
    }
    ConversionBeside(const ConversionBeside&) = delete;
    ConversionBeside& operator=(const ConversionBeside&) = delete;

    CmykStrips take() { return m_result.get(); }

private:
    std::stop_source m_stop;
    std::stop_callback<std::function<void()>> m_forward;
    std::future<CmykStrips> m_result;
};

// The PDF page of a CMYK print is the print's conversion without the raster
// text (the text is vector on it). velink converts pixel by pixel and codes
// its TIFF strip by strip, so only the strips the text changed are converted
// again, from the canvas, beside the print's conversion; the page takes the
// print's strips as velink coded them, with those put in their place.
class PageWithoutText {
public:
    PageWithoutText(const JobContext& context, const QImage& canvas, const QImage& print, const WorkFolder& folder,
                    double dpi)
        : m_context(context), m_base(Bitmap::toSrgb(canvas)), m_print(print), m_folder(folder), m_dpi(dpi),
          m_runs(TextBands::changedStrips(m_base, print, ColorTool::tiffRowsPerStrip(canvas.width()))) {
        if (!m_runs.isEmpty())
            m_beside.emplace(context, TextBands::stacked(m_base, m_runs, ColorTool::tiffRowsPerStrip(canvas.width())),
                             folder, dpi);
    }

    CmykPicture page(const QString& printTiff) {
        CmykStrips page = readStrips(printTiff);
        if (m_beside && !TextBands::patch(page, m_beside->take(), m_runs)) {
            // velink cut its strips otherwise than expected: convert along its own.
            m_runs = TextBands::changedStrips(m_base, m_print, page.rowsPerStrip);
            const CmykStrips again = converted(m_context, TextBands::stacked(m_base, m_runs, page.rowsPerStrip),
                                               m_folder, m_dpi, m_context.stop());
            if (!TextBands::patch(page, again, m_runs)) throw AppError::toolFailed(BridgeTexts::colourConversion());
        }
        try {
            return CmykTiff::picture(page);
        } catch (const PlatformError&) {
            throw AppError::toolFailed(BridgeTexts::colourConversion());
        }
    }

private:
    const JobContext& m_context;
    const QImage m_base;
    const QImage m_print;
    const WorkFolder& m_folder;
    const double m_dpi;
    QList<TextBands::StripRun> m_runs;
    std::optional<ConversionBeside> m_beside;
};

void writePdf(const QString& path, const PrintPlan& plan, const Background& background,
              const QList<TextBlock>& blocks) {
    const double bleed = plan.bleed ? 2 * PrintPlan::bleedPerSideMM : 0;
    const QSizeF page(plan.paperWidthMM * pointsPerMM, plan.paperHeightMM * pointsPerMM);
    const double inset = bleed * 0.5 * pointsPerMM;
    const QRectF whole(QPointF(0, 0), page);
    try {
        PdfDocument pdf(path);
        pdf.beginPage(page, whole, whole.adjusted(inset, inset, -inset, -inset));
        std::visit([&](const auto& picture) { pdf.setBackground(picture); }, background);
        QPainter& painter = pdf.painter();
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        const double trimHeight = (plan.paperHeightMM - bleed) * pointsPerMM;
        for (const TextBlock& block : blocks)
            for (const TextRenderer::PlacedLine& line : TextRenderer::layout(block, page, trimHeight).lines)
                TextRenderer::draw(line, painter, page);
        pdf.endPage();
        pdf.finish();
    } catch (const PlatformError&) {
        throw AppError::cannotSave();
    }
}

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

    QImage image = *job.image;
    if (plan.needsUpscale) {
        const double rx = double(plan.targetWidth) / image.width();
        const double ry = double(plan.targetHeight) / image.height();
        image = JobSteps::upscaled(context, image, job.fill ? std::max(rx, ry) : std::min(rx, ry));
    }

    context.update(preset.id + ModelTexts::fittingSuffix);
    const QImage canvas =
        JobSteps::placed(image, QSize(plan.targetWidth, plan.targetHeight), job.fill, job.focus, job.usesCutout);
    image = QImage();

    const bool withPdf = !job.blocks.isEmpty();
    const bool cmyk = job.printFormat != PrintFormat::png;

    QImage final = canvas;
    if (!job.blocks.isEmpty()) {
        context.update(ModelTexts::addingText);
        const double unitsPerMM = canvas.height() / plan.paperHeightMM;
        final = ImageFile::addingText(canvas, job.blocks, (plan.paperHeightMM - bleed) * unitsPerMM);
    }
    context.check();

    const QStringList companions = withPdf ? QStringList{QStringLiteral("pdf")} : QStringList{};
    const QString file = ImageFile::outputURL(job.source.url, job.prefix + QStringLiteral("_") + preset.id,
                                              extension(job.printFormat), companions);

    std::optional<WorkFolder> folder;
    if (cmyk) folder.emplace();
    std::optional<PageWithoutText> cmykPage;
    if (withPdf && cmyk) cmykPage.emplace(context, canvas, final, *folder, preset.dpi);

    if (!cmyk) {
        ImageFile::writePNG(final, file, preset.dpi);
        context.placed(file);
    } else {
        context.update(ModelTexts::convertingToCmyk);
        const QString png = folder->filePath(QStringLiteral("rgb.png"));
        ImageFile::writePNG(final, png, preset.dpi, ImageFile::Compression::fast);
        convertToCmyk(context, png, file, int(preset.dpi));
    }

    if (withPdf) {
        const QString pdf = QFileInfo(file).dir().filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
        Background background = canvas;
        if (cmykPage) background = cmykPage->page(file);
        context.check();
        writePdf(pdf, plan, background, job.blocks);
        context.placed(pdf);
    }
    cmykPage.reset();
    folder.reset();

    Output output;
    output.url = file;
    output.kind = Output::Kind::paper;
    output.image = final;
    output.summary =
        preset.id + QStringLiteral(" · %1 × %2px · %3dpi").arg(final.width()).arg(final.height()).arg(int(preset.dpi));
    if (plan.isShort()) output.warning = plan.shortWarning();
    output.facts = facts(plan, final, file, job.printFormat, withPdf);
    return output;
}

}  // namespace velmora::PrintJob
