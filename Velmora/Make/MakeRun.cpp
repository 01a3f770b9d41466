/*
 * Opens each image in its own AppModel and drives it through the steps the window takes. Results
 * go to the out stream; errors and progress go to the err stream. runAll calls runOne per file.
 * runOne opens the file, applies the options and waits for any cutout and proof, then runJob
 * starts the job, waits for its end and prints its line. Each waitUntil spins a local event loop
 * on the model's signals and is followed by a stoppedBy check, so a stop ends the file at hand.
 */
#include "Velmora/Make/MakeRun.h"

#include "Velmora/AppModel/AppModel.h"
#include "Velmora/AppModel/Texts.h"
#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/BundledTools/ColorTool.h"
#include "Velmora/BundledTools/Texts.h"
#include "Velmora/Make/Texts.h"
#include "Velmora/TextLayer/TextCoding.h"
#include "Velmora/platform/StopSignals.h"

#include <QEventLoop>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <cmath>
#include <functional>

namespace velmora {

namespace {

// Throws TextDecodingError carrying the path when the file cannot be opened; decoding failures
// come from TextCoding. Called once in checkBeforeWork to test the file, then again for each
// image.
QList<TextBlock> blocksFrom(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) throw TextDecodingError(file.toStdString());
    return TextCoding::decodeBlocks(in.readAll());
}

}  // namespace

MakeRun::MakeRun(const MakeOptions& options, QTextStream& out, QTextStream& err, const StopSignals* stops)
    : m_options(options), m_out(out), m_err(err), m_stops(stops) {}

// Without StopSignals this is always 0, so such a run never stops early.
int MakeRun::stoppedBy() const { return m_stops ? StopSignals::received() : 0; }

// The model announces every change through stateChanged.
void MakeRun::waitUntil(AppModel& model, const std::function<bool()>& done) {
    const auto over = [&] { return done() || stoppedBy() != 0; };
    // Returning here matters: if the condition already holds, no later signal may come to quit the
    // loop.
    if (over()) return;
    QEventLoop loop;
    const auto check = [&] {
        if (over()) loop.quit();
    };
    // The loop is the connections' context, so they are dropped when it is destroyed at the end of
    // this call.
    QObject::connect(&model, &AppModel::stateChanged, &loop, check);
    QObject::connect(&model, &AppModel::phaseChanged, &loop, check);
    if (m_stops) QObject::connect(m_stops, &StopSignals::stopRequested, &loop, check);
    loop.exec();
}

bool MakeRun::checkBeforeWork() {
    if (m_options.textFile) {
        try {
            blocksFrom(*m_options.textFile);
        } catch (const std::exception& e) {
            m_err << MakeTexts::errorPrefix << MakeTexts::unreadableText << *m_options.textFile << " ("
                  << QString::fromUtf8(e.what()) << ")\n";
            return false;
        }
    }
    if (m_options.profile) {
        try {
            ColorTool::checkProfile(*m_options.profile);
        } catch (const std::exception& e) {
            m_err << MakeTexts::errorPrefix << MakeTexts::unusableProfile << errorDescription(e) << '\n';
            return false;
        }
    }
    // Set only after both checks pass, so a rejected command line changes no output location.
    if (m_options.outputFolder) ImageFile::setOutputDirectoryOverride(*m_options.outputFolder);
    return true;
}

bool MakeRun::runAll() {
    bool allGood = true;
    for (const QString& file : m_options.files) {
        if (stoppedBy() != 0) return false;
        // runOne comes first so the && never skips a file after an earlier failure.
        allGood = runOne(file) && allGood;
    }
    return allGood;
}

bool MakeRun::runOne(const QString& file) {
    const auto fail = [&](const QString& message) {
        m_err << MakeTexts::errorPrefix << file << ": " << message << '\n';
        m_err.flush();
        return false;
    };

    // Leaving with a stop requested: the model's end stops and joins what
    // still works for it, and a cancelled job takes back what it placed.
    AppModel model;
    model.setPurpose(m_options.purpose);
    model.setRemoveBackground(m_options.removeBackground);
    model.open(file);
    // Checked before the open result, so a stop during opening is not reported as an unreadable
    // file.
    if (stoppedBy() != 0) return false;
    if (!model.source()) return fail(AppError::cannotOpen().description());

    if (m_options.landscape) model.setLandscape(*m_options.landscape);
    model.setFit(m_options.fit);
    model.setFocus(m_options.focus);
    model.setBleed(m_options.bleed);
    model.setPrintFormat(m_options.format);
    model.setPrintPdf(m_options.pdf);
    model.setPrinterProfile(m_options.profile);
    model.setVectorColor(m_options.color);
    model.setVectorDetail(m_options.detail);
    if (m_options.textFile) model.setBlocks(blocksFrom(*m_options.textFile));
    for (TextPreset preset : m_options.textPresets) model.addText(preset);

    waitUntil(model, [&] { return !model.isPreparingCutout(); });
    if (stoppedBy() != 0) return false;
    // Only in cutout mode is a missing cutout a failure; the message is the model's own, or the
    // no-subject text.
    if (model.inCutoutMode() && !model.cutout())
        return fail(model.cutoutFailed().value_or(AppError::noSubject().description()));

    // A proof that fails is reported, and the file counts as failed; the
    // result is still made.
    bool proofShown = true;
    if (m_options.proof) {
        model.setProofEnabled(true);
        waitUntil(model, [&] { return !model.isProofing(); });
        if (stoppedBy() != 0) return false;
        // A proof whose key differs from the current proofKey belongs to other settings and counts
        // as missing.
        if (model.proof() && model.proof()->key == model.proofKey())
            m_out << file << ": " << MakeTexts::proofShare.arg(model.proof()->percent, 0, 'f', 1) << '\n';
        else
            proofShown =
                fail(model.proofError().value_or(AppError::toolFailed(BridgeTexts::colourConversion()).description()));
    }
    // runJob runs first so the result is made even when the proof failed.
    return runJob(model, file) && proofShown;
}

bool MakeRun::runJob(AppModel& model, const QString& file) {
    const auto fail = [&](const QString& message) {
        m_err << MakeTexts::errorPrefix << file << ": " << message << '\n';
        m_err.flush();
        return false;
    };

    // Long steps report their progress, one line per whole per cent, for as
    // long as this function runs.
    int lastPercent = -1;
    // The lambda holds lastPercent by reference, so the scope guard below disconnects it before
    // this frame ends.
    const QMetaObject::Connection progressLines = QObject::connect(&model, &AppModel::phaseChanged, &model, [&] {
        const Phase& phase = model.phase();
        if (!phase.is(Phase::Kind::running) || !phase.progress()) return;
        // Whole per cent, rounded down: progress 0.427 and then 0.429 both give 42, and only the
        // first prints a line.
        const int percent = int(std::floor(*phase.progress() * 100));
        if (percent == lastPercent) return;
        lastPercent = percent;
        if (phase.timeLeft().isEmpty())
            m_err << file << ": " << phase.text() << ' ' << percent << MakeTexts::progressSuffix << '\n';
        else
            m_err << file << ": "
                  << ModelTexts::progressWithTimeLeft.arg(phase.text(), QString::number(percent), phase.timeLeft())
                  << '\n';
        m_err.flush();
    });
    const auto stopProgressLines = qScopeGuard([&] { QObject::disconnect(progressLines); });

    model.run();
    // The job must enter the running phase at once; otherwise the model's status text, or the
    // cannot-open text, is reported.
    if (!model.phase().is(Phase::Kind::running))
        return fail(model.status() ? model.status()->text : AppError::cannotOpen().description());
    waitUntil(model, [&] { return !model.phase().is(Phase::Kind::running); });
    if (stoppedBy() != 0) {
        // Removes the job's working files and anything it placed, as the window's cancel button
        // does.
        model.cancel();
        return false;
    }

    if (model.phase().is(Phase::Kind::failed)) return fail(model.phase().text());
    const Output& output = *model.phase().output();
    // One line per file: the url, then " + companion", " · summary" and " · warning" where
    // present.
    m_out << output.url;
    if (output.companion) m_out << " + " << *output.companion;
    m_out << " · " << output.summary;
    if (output.warning) m_out << " · " << *output.warning;
    m_out << '\n';
    m_out.flush();
    return true;
}

}  // namespace velmora
