/*
 * Turns AppModel state into the plain values QML binds to. Enum cases become string keys or
 * positions in OptionCases lists; absent optionals become empty strings, null images, zero, false
 * or -1; and index setters check the index before writing through. Nothing is cached: each getter
 * reads the model again, and the changed signal, relayed from AppModel::stateChanged, makes QML
 * re-read every bound property. Actions are forwarded unchanged.
 */
#include "Velmora/Window/WindowModel.h"

#include "Velmora/AppModel/AppModel.h"
#include "Velmora/Window/TextPanelModel.h"
#include "Velmora/Window/Texts.h"
#include "Velmora/Window/ViewTexts.h"

#include <QVariantMap>
#include <algorithm>

namespace velmora {

namespace {

// The position of value in the option's case list; a value missing from it gives the list's size,
// e.g. 3 for three cases.
template <class Option>
int indexOf(Option value) {
    const auto& all = OptionCases<Option>::all;
    return int(std::find(all.begin(), all.end(), value) - all.begin());
}

// Null for an index outside the case list, such as -1 from a combo box with nothing chosen, so the
// setters then leave the model unchanged.
template <class Option>
std::optional<Option> optionAt(int index) {
    const auto& all = OptionCases<Option>::all;
    if (index < 0 || index >= int(all.size())) return std::nullopt;
    return all[size_t(index)];
}

// Same order as the case list, so the title at position i belongs to the option that optionAt(i)
// returns.
template <class Option>
QStringList titles() {
    QStringList list;
    for (Option option : OptionCases<Option>::all) list << title(option);
    return list;
}

// Print chips show the preset's id; enlarge chips show the factor as QString::number writes it,
// followed by the suffix.
QString chipTitle(const Purpose& purpose) {
    switch (purpose.kind()) {
        case Purpose::Kind::print: return purpose.preset().id;
        case Purpose::Kind::enlarge: return QString::number(purpose.factor()) + WindowTexts::enlargeChipSuffix;
        case Purpose::Kind::cutout: return WindowTexts::cutoutChip;
        case Purpose::Kind::vector: return WindowTexts::vectorChip;
    }
    return {};
}

// Enlarge and cutout share the "image" group.
QString chipGroup(const Purpose& purpose) {
    switch (purpose.kind()) {
        case Purpose::Kind::print: return QStringLiteral("print");
        case Purpose::Kind::enlarge:
        case Purpose::Kind::cutout: return QStringLiteral("image");
        case Purpose::Kind::vector: return QStringLiteral("logo");
    }
    return {};
}

}  // namespace

// The text panel model works on the same AppModel and is deleted with this adapter as its child.
WindowModel::WindowModel(AppModel& model, QObject* parent)
    : QObject(parent), m_model(model), m_text(new TextPanelModel(model, this)) {
    // The model announces every change of a field through stateChanged too.
    connect(&m_model, &AppModel::stateChanged, this, &WindowModel::changed);
}

// The string keys QML compares against; a value outside these cases gives an empty string.
QString WindowModel::phase() const {
    switch (m_model.phase().kind()) {
        case Phase::Kind::running: return QStringLiteral("running");
        case Phase::Kind::done: return QStringLiteral("done");
        case Phase::Kind::failed: return QStringLiteral("failed");
        case Phase::Kind::empty: return QStringLiteral("empty");
        case Phase::Kind::ready: return QStringLiteral("ready");
    }
    return {};
}

QString WindowModel::phaseKey() const { return m_model.phaseKey(); }
bool WindowModel::hasSource() const { return m_model.source().has_value(); }

// Empty without a source, which turns the window title into the bare application name.
QString WindowModel::subtitle() const {
    const auto& source = m_model.source();
    return source ? ViewTexts::subtitle(source->url, source->width(), source->height()) : QString();
}

QString WindowModel::windowTitle() const { return ViewTexts::windowTitle(subtitle()); }

// Position of the model's purpose in Purpose::offered(), the same list the chips are built from,
// so chip and index agree.
int WindowModel::purposeIndex() const { return int(Purpose::offered().indexOf(m_model.purpose())); }

// Indexes outside the offered list are ignored.
void WindowModel::setPurposeIndex(int index) {
    if (index >= 0 && index < Purpose::offered().size()) m_model.setPurpose(Purpose::offered()[index]);
}

// Chips are numbered from 1 in offered order; the number goes into the help and into the
// Ctrl+number shortcut, so the third chip answers Ctrl+3. Being static, the list is built anew on
// each call and does not follow the model.
QVariantList WindowModel::purposeChips() {
    QVariantList chips;
    int number = 1;
    for (const Purpose& purpose : Purpose::offered()) {
        chips << QVariantMap{{QStringLiteral("title"), chipTitle(purpose)},
                             {QStringLiteral("group"), chipGroup(purpose)},
                             {QStringLiteral("help"), ViewTexts::chipHelp(purpose.help(), number)},
                             {QStringLiteral("shortcut"), QStringLiteral("Ctrl+%1").arg(number)}};
        ++number;
    }
    return chips;
}

// Only with a source that is not photo-like; false with no source.
bool WindowModel::vectorRecommended() const { return m_model.source() && !m_model.source()->isPhotoLike; }

QString WindowModel::purposeKind() const {
    switch (m_model.purpose().kind()) {
        case Purpose::Kind::print: return QStringLiteral("print");
        case Purpose::Kind::enlarge: return QStringLiteral("enlarge");
        case Purpose::Kind::cutout: return QStringLiteral("cutout");
        case Purpose::Kind::vector: return QStringLiteral("vector");
    }
    return {};
}

bool WindowModel::removeBackground() const { return m_model.removeBackground(); }
void WindowModel::setRemoveBackground(bool on) { m_model.setRemoveBackground(on); }
bool WindowModel::landscape() const { return m_model.landscape(); }
void WindowModel::setLandscape(bool on) { m_model.setLandscape(on); }
int WindowModel::fitIndex() const { return indexOf(m_model.fit()); }

void WindowModel::setFitIndex(int index) {
    if (const auto fit = optionAt<FitMode>(index)) m_model.setFit(*fit);
}

QStringList WindowModel::fitTitles() { return titles<FitMode>(); }
bool WindowModel::bleed() const { return m_model.bleed(); }
void WindowModel::setBleed(bool on) { m_model.setBleed(on); }
int WindowModel::printFormatIndex() const { return indexOf(m_model.printFormat()); }

void WindowModel::setPrintFormatIndex(int index) {
    if (const auto format = optionAt<PrintFormat>(index)) m_model.setPrintFormat(*format);
}

QStringList WindowModel::printFormatTitles() { return titles<PrintFormat>(); }
bool WindowModel::printPdf() const { return m_model.printPdf(); }
void WindowModel::setPrintPdf(bool on) { m_model.setPrintPdf(on); }

// The prefix, then the print format's short label, then the bleed suffix only when bleed is on.
QString WindowModel::outputLabel() const {
    return WindowTexts::outputPrefix + shortLabel(m_model.printFormat()) +
           (m_model.bleed() ? WindowTexts::bleedSuffix : QString());
}

QString WindowModel::printerProfileName() const { return m_model.printerProfileName(); }
bool WindowModel::hasCustomProfile() const { return m_model.printerProfile().has_value(); }
int WindowModel::vectorColorIndex() const { return indexOf(m_model.vectorColor()); }

void WindowModel::setVectorColorIndex(int index) {
    if (const auto color = optionAt<VectorColor>(index)) m_model.setVectorColor(*color);
}

QStringList WindowModel::vectorColorTitles() { return titles<VectorColor>(); }
int WindowModel::vectorDetailIndex() const { return indexOf(m_model.vectorDetail()); }

void WindowModel::setVectorDetailIndex(int index) {
    if (const auto detail = optionAt<VectorDetail>(index)) m_model.setVectorDetail(*detail);
}

QStringList WindowModel::vectorDetailTitles() { return titles<VectorDetail>(); }

// Without blocks, the add-text label; with e.g. 2 blocks, the count prefix followed by "2".
QString WindowModel::textButtonLabel() const {
    const auto count = m_model.blocks().size();
    return count == 0 ? WindowTexts::addText : WindowTexts::textCountPrefix + QString::number(count);
}

bool WindowModel::showTextPanel() const { return m_model.showTextPanel(); }
QObject* WindowModel::text() const { return m_text; }
bool WindowModel::proofEnabled() const { return m_model.proofEnabled(); }
void WindowModel::setProofEnabled(bool on) { m_model.setProofEnabled(on); }
bool WindowModel::isProofing() const { return m_model.isProofing(); }
QString WindowModel::proofError() const { return m_model.proofError().value_or(QString()); }

// The proof line is computed again from the percent for each of the three proof properties; all
// read empty or false until a finished proof exists.
QString WindowModel::proofText() const {
    const auto& proof = m_model.proof();
    return proof ? ViewTexts::proofLine(proof->percent).text : QString();
}

bool WindowModel::proofAllPrintable() const {
    const auto& proof = m_model.proof();
    return proof && ViewTexts::proofLine(proof->percent).allPrintable;
}

bool WindowModel::proofOrange() const {
    const auto& proof = m_model.proof();
    return proof && ViewTexts::proofLine(proof->percent).orange;
}

QString WindowModel::statusText() const {
    const auto status = m_model.status();
    return status ? status->text : QString();
}

// "ok", "info" or "warning"; empty without a status.
QString WindowModel::statusLevel() const {
    const auto status = m_model.status();
    if (!status) return {};
    switch (status->level) {
        case Status::Level::ok: return QStringLiteral("ok");
        case Status::Level::info: return QStringLiteral("info");
        case Status::Level::warning: return QStringLiteral("warning");
    }
    return {};
}

bool WindowModel::canRun() const { return m_model.canRun(); }
QString WindowModel::actionTitle() const { return m_model.purpose().actionTitle(); }

// The phase's text only in the failed phase, empty in every other phase.
QString WindowModel::failedMessage() const {
    return m_model.phase().is(Phase::Kind::failed) ? m_model.phase().text() : QString();
}

// Only while running; the progress value and time left are passed along, and ViewTexts leaves out
// the percentage when there is no value.
QString WindowModel::progressText() const {
    const Phase& phase = m_model.phase();
    return phase.is(Phase::Kind::running) ? ViewTexts::progressText(phase.text(), phase.progress(), phase.timeLeft())
                                          : QString();
}

// -1 both outside the running phase and while running without a value, so QML can tell an unknown
// amount from 0.
double WindowModel::progressValue() const {
    const Phase& phase = m_model.phase();
    return phase.is(Phase::Kind::running) && phase.progress() ? *phase.progress() : -1;
}

// -1 is raised to 0 first, so an unknown amount still draws the track's minimum fill of 6.
double WindowModel::progressBarWidth() const { return ViewTexts::progressBarWidth(std::max(progressValue(), 0.0)); }

bool WindowModel::hasPlan() const { return m_model.printPlan().has_value(); }

// 0 without a print plan; hasPlan tells the two cases apart.
double WindowModel::paperWidthMM() const {
    const auto plan = m_model.printPlan();
    return plan ? plan->paperWidthMM : 0;
}

double WindowModel::paperHeightMM() const {
    const auto plan = m_model.printPlan();
    return plan ? plan->paperHeightMM : 0;
}

bool WindowModel::planBleed() const {
    const auto plan = m_model.printPlan();
    return plan && plan->bleed;
}

// Read from the fit option itself, so it holds even without a print plan.
bool WindowModel::fill() const { return m_model.fit() == FitMode::fill; }

QString WindowModel::presetId() const {
    const auto plan = m_model.printPlan();
    return plan ? plan->preset.id : QString();
}

QPointF WindowModel::focus() const { return m_model.focus(); }
void WindowModel::setFocus(QPointF focus) { m_model.setFocus(focus); }
QImage WindowModel::workingImage() const { return m_model.workingImage().value_or(QImage()); }

QImage WindowModel::displayImage() const {
    // The display image falls back to the working image by itself.
    return m_model.displayImage().value_or(QImage());
}

QImage WindowModel::displayMask() const { return m_model.displayMask().value_or(QImage()); }

// False without a working image.
bool WindowModel::workingHasAlpha() const {
    const auto image = m_model.workingImage();
    return image && image->hasAlphaChannel();
}

// Read from the phase's output, so empty whenever the phase carries none.
QString WindowModel::resultKind() const {
    const auto& output = m_model.phase().output();
    if (!output) return {};
    switch (output->kind) {
        case Output::Kind::compare: return QStringLiteral("compare");
        case Output::Kind::transparent: return QStringLiteral("transparent");
        case Output::Kind::paper: return QStringLiteral("paper");
        case Output::Kind::vector: return QStringLiteral("vector");
    }
    return {};
}

// The output's path as a file URL; empty without output.
QUrl WindowModel::resultUrl() const {
    const auto& output = m_model.phase().output();
    return output ? QUrl::fromLocalFile(output->url) : QUrl();
}

// A null image when there is no output or the output has no image.
QImage WindowModel::resultImage() const {
    const auto& output = m_model.phase().output();
    return output && output->image ? *output->image : QImage();
}

// The source's own image; null without a source or image.
QImage WindowModel::beforeImage() const {
    const auto& source = m_model.source();
    return source && source->image ? *source->image : QImage();
}

QString WindowModel::resultSummary() const {
    const auto& output = m_model.phase().output();
    return output ? output->summary : QString();
}

QString WindowModel::resultWarning() const {
    const auto& output = m_model.phase().output();
    return output ? output->warning.value_or(QString()) : QString();
}

QStringList WindowModel::resultFacts() const {
    const auto& output = m_model.phase().output();
    return output ? output->facts : QStringList();
}

// Only the first URL counts: a non-local first URL refuses the drop even when a later one is
// local.
bool WindowModel::openDropped(const QList<QUrl>& urls) {
    if (urls.isEmpty() || !urls.first().isLocalFile()) return false;
    m_model.open(urls.first().toLocalFile());
    return true;
}

void WindowModel::chooseFile() { m_model.chooseFile(); }
void WindowModel::run() { m_model.run(); }
void WindowModel::cancel() { m_model.cancel(); }
void WindowModel::revealResult() { m_model.revealResult(); }
void WindowModel::continueWithResult() { m_model.continueWithResult(); }
void WindowModel::backToSource() { m_model.backToSource(); }
void WindowModel::choosePrinterProfile() { m_model.choosePrinterProfile(); }
void WindowModel::useDefaultProfile() { m_model.setPrinterProfile(std::nullopt); }

void WindowModel::textButtonPressed() {
    // A first press only adds the block; later presses toggle the panel as long as a block exists.
    if (m_model.blocks().isEmpty())
        m_model.addText(TextPreset::titlePrice);
    else
        m_model.setShowTextPanel(!m_model.showTextPanel());
}

}  // namespace velmora
