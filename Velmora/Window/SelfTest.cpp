/*
 * Runs the self test. It builds a list of steps, generates a picture for each, and drives one
 * shared AppModel through open, configure, optional proof, run and wait. It then checks the saved
 * file's size, signature and content by purpose. Report echoes each line to stdout at once and
 * marks the run failed on any failure. Qt or QML warnings counted while the window lives also fail
 * the run.
 */
#include "Velmora/Window/SelfTest.h"

#include "Velmora/AppModel/AppModel.h"
#include "Velmora/AppModel/TextPreset.h"
#include "Velmora/Window/DiagnosticRun.h"
#include "Velmora/Window/Snapshot.h"
#include "Velmora/Window/WindowApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace velmora::SelfTest {

namespace {

// Fifteen minutes per wait, for each proof, cutout preparation, run and final drain.
constexpr int stepTimeoutMs = 15 * 60 * 1000;

// A step of the run: what to make from which generated picture.
struct Step {
    QString name;
    Purpose purpose;
    QSize picture;
    PrintFormat format = PrintFormat::png;
    bool withText = false;
    bool proof = false;
};

// Quick returns the first five steps. The full list adds one upscaled PNG per remaining print
// purpose and two enlargements. The first three steps use prints.at(0).
QList<Step> steps(bool quick) {
    const QList<Purpose>& prints = Purpose::printGroup();
    // Large enough for A4 at full resolution, so that it needs no upscaler.
    const QSize poster(2600, 3700);
    const QSize logo(640, 480);
    QList<Step> all = {
        {QStringLiteral("A4 · PNG · 인쇄 색 미리보기"), prints.at(0), poster, PrintFormat::png, false, true},
        {QStringLiteral("A4 · CMYK TIFF · 문구 + PDF"), prints.at(0), poster, PrintFormat::cmykTiff, true},
        {QStringLiteral("A4 · CMYK JPEG"), prints.at(0), poster, PrintFormat::cmykJpeg},
        {QStringLiteral("누끼"), Purpose::cutout(), logo},
        {QStringLiteral("SVG"), Purpose::vector(), logo},
    };
    if (quick) return all;
    // Small pictures keep the upscaler's share of the run to minutes.
    const QSize small(96, 136);
    for (int i = 1; i < prints.size(); ++i)
        all << Step{prints.at(i).preset().id + QStringLiteral(" · PNG · 업스케일"), prints.at(i), small};
    all << Step{QStringLiteral("2배 확대"), Purpose::enlarge(2), QSize(64, 48)}
        << Step{QStringLiteral("4배 확대"), Purpose::enlarge(4), QSize(64, 48)};
    return all;
}

// Reads at most the first 8 bytes and passes if any of the given signatures is a prefix. A file
// that cannot be opened fails.
bool startsWith(const QString& path, const QList<QByteArray>& magics) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(8);
    for (const QByteArray& magic : magics)
        if (head.startsWith(magic)) return true;
    return false;
}

// What is wrong with the saved result, or nothing.
std::optional<QString> checkOutput(const Step& step, const Output& output, QSize source,
                                   const std::optional<PrintPlan>& plan) {
    // A missing or empty file fails before any purpose-specific check.
    if (QFileInfo(output.url).size() <= 0) return QStringLiteral("no file at %1").arg(output.url);
    switch (step.purpose.kind()) {
        case Purpose::Kind::print: {
            if (!plan) return QStringLiteral("no print plan");
            const QSize want(plan->targetWidth, plan->targetHeight);
            // The in-memory result must match the plan's target size exactly.
            if (!output.image || output.image->size() != want)
                return QStringLiteral("picture is not %1 × %2").arg(want.width()).arg(want.height());
            const QList<QByteArray> magic = step.format == PrintFormat::png        ? QList<QByteArray>{"\x89PNG"}
                                            : step.format == PrintFormat::cmykJpeg ? QList<QByteArray>{"\xff\xd8\xff"}
                                                                                   : QList<QByteArray>{"II*", "MM"};
            if (!startsWith(output.url, magic)) return QStringLiteral("not a %1 file").arg(shortLabel(step.format));
            const QSize written = QImageReader(output.url).size();
            // The file header is checked separately. The check is skipped when the reader cannot
            // tell the size.
            if (written.isValid() && written != want)
                return QStringLiteral("file is %1 × %2").arg(written.width()).arg(written.height());
            if (step.withText) {
                const QFileInfo file(output.url);
                // The PDF must sit in the same folder with the same base name.
                if (!QFile::exists(file.dir().filePath(file.completeBaseName() + QStringLiteral(".pdf"))))
                    return QStringLiteral("no PDF beside the print");
            }
            return std::nullopt;
        }
        case Purpose::Kind::enlarge: {
            // For example, 64×48 with factor 2 must give 128×96.
            const QSize want = source * step.purpose.factor();
            const QSize written = QImageReader(output.url).size();
            if (written != want)
                return QStringLiteral("enlargement is %1 × %2").arg(written.width()).arg(written.height());
            return std::nullopt;
        }
        case Purpose::Kind::cutout: {
            const QImage image(output.url);
            if (image.size() != source || !image.hasAlphaChannel()) return QStringLiteral("not a transparent cutout");
            bool clear = false, solid = false;
            // Samples every fourth pixel on both axes. A cutout passes only if some sampled pixel
            // is fully clear and some fully opaque.
            for (int y = 0; y < image.height(); y += 4)
                for (int x = 0; x < image.width(); x += 4) {
                    const int alpha = qAlpha(image.pixel(x, y));
                    clear |= alpha == 0;
                    solid |= alpha == 255;
                }
            if (!clear || !solid) return QStringLiteral("the cutout keeps everything or nothing");
            return std::nullopt;
        }
        case Purpose::Kind::vector: {
            QFile file(output.url);
            const QByteArray svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            // Only a textual check for the two tags; the SVG is not parsed.
            if (!svg.contains("<svg") || !svg.contains("<path")) return QStringLiteral("not an SVG with paths");
            return std::nullopt;
        }
    }
    // Reached only for a kind that none of the cases above handles.
    return std::nullopt;
}

class Report {
public:
    // Flushes after each line so progress shows during long steps. The text is also kept for save.
    void line(const QString& text) {
        std::printf("%s\n", qPrintable(text));
        std::fflush(stdout);
        m_lines << text;
    }
    void fail(const QString& text) {
        line(QStringLiteral("FAIL  ") + text);
        m_failed = true;
    }
    bool failed() const { return m_failed; }
    // True only if the file opened and at least one byte was written.
    bool save(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write((m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) > 0;
    }

private:
    QStringList m_lines;
    bool m_failed = false;
};

void runStep(AppModel& model, const Step& step, const QDir& sources, int index, Report& report) {
    // Pictures are numbered from 1: step index 0 writes selftest-1.png.
    const QString picture = sources.filePath(QStringLiteral("selftest-%1.png").arg(index + 1));
    if (!Snapshot::generatedPicture(step.picture).save(picture)) {
        report.fail(step.name + QStringLiteral(": cannot write the picture"));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Returning to the source first and clearing the blocks keeps state from the previous step
    // from leaking into this one.
    model.backToSource();
    model.open(picture);
    if (!model.source()) {
        report.fail(step.name + QStringLiteral(": the picture did not open"));
        return;
    }
    model.setPurpose(step.purpose);
    model.setPrintFormat(step.format);
    model.setBlocks({});
    if (step.withText) model.addText(TextPreset::titlePrice);
    if (step.proof) {
        model.setProofEnabled(true);
        // Proofing is switched off again on both paths so later steps do not pay for it.
        const bool proofed = Diagnostics::waitFor([&] { return !model.isProofing(); }, stepTimeoutMs);
        if (!proofed || !model.proof()) {
            report.fail(step.name + QStringLiteral(": no print-colour proof (%1)")
                                        .arg(model.proofError().value_or(QStringLiteral("timed out"))));
            model.setProofEnabled(false);
            return;
        }
        model.setProofEnabled(false);
    }
    // Read after configuring and before running, then handed to checkOutput for the expected size.
    const std::optional<PrintPlan> plan = model.printPlan();
    // The outcome of this wait is not checked; canRun decides next whether the step can go on.
    Diagnostics::waitFor([&] { return !model.isPreparingCutout(); }, stepTimeoutMs);
    if (!model.canRun()) {
        report.fail(step.name + QStringLiteral(": cannot run (%1)")
                                    .arg(model.status() ? model.status()->text : QStringLiteral("no status")));
        return;
    }
    model.run();
    if (!Diagnostics::waitFor([&] { return !model.phase().is(Phase::Kind::running); }, stepTimeoutMs)) {
        // A run that outlasts the timeout is cancelled so it does not keep working into the next
        // step.
        model.cancel();
        report.fail(step.name + QStringLiteral(": timed out"));
        return;
    }
    if (!model.phase().is(Phase::Kind::done)) {
        report.fail(step.name + QStringLiteral(": ") + model.phase().text());
        return;
    }
    const Output& output = *model.phase().output();
    if (const auto wrong = checkOutput(step, output, step.picture, plan)) {
        report.fail(step.name + QStringLiteral(": ") + *wrong);
        return;
    }
    report.line(QStringLiteral("ok    %1  %2 s  %3 · %4")
                    .arg(step.name)
                    .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                    .arg(output.summary, QDir::toNativeSeparators(output.url)));
}

}  // namespace

bool run(const Options& options) {
    // The temporary folder is removed when run returns. The report file is written only when a
    // folder was given.
    std::optional<QTemporaryDir> temporary;
    QString folder = options.folder;
    if (folder.isEmpty()) {
        temporary.emplace();
        if (!temporary->isValid()) {
            std::fprintf(stderr, "selftest: no temporary folder\n");
            return false;
        }
        folder = temporary->path();
    }
    const QDir root(folder);
    const QDir sources(root.filePath(QStringLiteral("pictures")));
    // Results are written under results/ through the redirected downloads, and pictures under
    // pictures/.
    if (!QDir().mkpath(sources.path()) || !Diagnostics::redirectDownloads(root.filePath(QStringLiteral("results")))) {
        std::fprintf(stderr, "selftest: cannot prepare %s\n", qPrintable(folder));
        return false;
    }

    Report report;
    Diagnostics::WarningCounter warnings;
    {
        const auto window = Diagnostics::showWindow(folder, "selftest");
        if (!window) return false;
        WindowApp& shell = *window;
        const QList<Step> all = steps(options.quick);
        for (int i = 0; i < all.size(); ++i) runStep(shell.model(), all.at(i), sources, i, report);
        if (options.quick) report.line(QStringLiteral("skip  A3 · A2 · A1 · 배너 · 확대 (--quick: no upscaler)"));
        shell.showAbout();
        Diagnostics::settle(300);
        if (!shell.aboutWindow()) report.fail(QStringLiteral("About window: did not open"));
        shell.model().backToSource();
        // Waits for background work to finish before the window is torn down.
        Diagnostics::waitFor([&] { return shell.model().runningWork() == 0; }, stepTimeoutMs);
    }
    if (warnings.count() > 0)
        report.fail(QStringLiteral("%1 warning(s) from Qt or QML: %2")
                        .arg(warnings.count())
                        .arg(warnings.first().join(QStringLiteral(" | "))));
    report.line(report.failed() ? QStringLiteral("selftest: FAILED") : QStringLiteral("selftest: passed"));
    if (!temporary) {
        const QString path = root.filePath(QStringLiteral("selftest-report.txt"));
        if (!report.save(path)) {
            std::fprintf(stderr, "selftest: cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("report: %s\n", qPrintable(path));
    }
    return !report.failed();
}

}  // namespace velmora::SelfTest
