#include "Velmora/Make/MakeRun.h"

#include "Velmora/AppModel/AppModel.h"
#include "Velmora/AppModel/Texts.h"
#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/BundledTools/ColorTool.h"
#include "Velmora/Make/Texts.h"
#include "Velmora/TextLayer/TextCoding.h"

#include <QEventLoop>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <functional>

namespace velmora {

namespace {

// Runs the event loop until `done` holds; the model announces every change
// through stateChanged.
void waitUntil(AppModel& model, const std::function<bool()>& done) {
    if (done()) return;
    QEventLoop loop;
    const auto check = [&] {
        if (done()) loop.quit();
    };
    QObject::connect(&model, &AppModel::stateChanged, &loop, check);
    QObject::connect(&model, &AppModel::phaseChanged, &loop, check);
    loop.exec();
}

QList<TextBlock> blocksFrom(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) throw TextDecodingError(file.toStdString());
    return TextCoding::decodeBlocks(in.readAll());
}

}  // namespace

MakeRun::MakeRun(const MakeOptions& options, QTextStream& out, QTextStream& err)
    : m_options(options), m_out(out), m_err(err) {}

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
    if (m_options.outputFolder) ImageFile::setOutputDirectoryOverride(*m_options.outputFolder);
    return true;
}

bool MakeRun::runAll() {
    bool allGood = true;
    for (const QString& file : m_options.files) allGood = runOne(file) && allGood;
    return allGood;
}

bool MakeRun::runOne(const QString& file) {
    const auto fail = [&](const QString& message) {
        m_err << MakeTexts::errorPrefix << file << ": " << message << '\n';
        m_err.flush();
        return false;
    };

    AppModel model;
    model.setPurpose(m_options.purpose);
    model.setRemoveBackground(m_options.removeBackground);
    model.open(file);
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
    if (model.inCutoutMode() && !model.cutout())
        return fail(model.cutoutFailed().value_or(AppError::noSubject().description()));

    if (m_options.proof) {
        model.setProofEnabled(true);
        waitUntil(model, [&] { return !model.isProofing(); });
        if (model.proof() && model.proof()->key == model.proofKey())
            m_out << file << ": " << MakeTexts::proofShare.arg(model.proof()->percent, 0, 'f', 1) << '\n';
        else if (model.proofError())
            fail(*model.proofError());
    }

    // Long steps report their progress, one line per whole per cent.
    int lastPercent = -1;
    QObject::connect(&model, &AppModel::phaseChanged, &model, [&] {
        const Phase& phase = model.phase();
        if (!phase.is(Phase::Kind::running) || !phase.progress()) return;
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

    model.run();
    if (!model.phase().is(Phase::Kind::running))
        return fail(model.status() ? model.status()->text : AppError::cannotOpen().description());
    waitUntil(model, [&] { return !model.phase().is(Phase::Kind::running); });

    if (model.phase().is(Phase::Kind::failed)) return fail(model.phase().text());
    const Output& output = *model.phase().output();
    QString written = output.url;
    const QFileInfo info(output.url);
    const QString pdf = info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
    if (output.kind == Output::Kind::paper && (!model.blocks().isEmpty() || m_options.pdf) && QFileInfo::exists(pdf))
        written += QStringLiteral(" + ") + pdf;
    m_out << written << " · " << output.summary;
    if (output.warning) m_out << " · " << *output.warning;
    m_out << '\n';
    m_out.flush();
    return true;
}

}  // namespace velmora
