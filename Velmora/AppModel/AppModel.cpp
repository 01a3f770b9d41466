/*
 * Implements the main-thread model's construction, preference loading, setters, derived values and
 * source handling. Each setter stores its field through assign, which emits that field's signal
 * and stateChanged only when the value differs. The setter's side effects then run on every call:
 * resetResult returns a done or failed phase to ready, and the cutout and proof preparers start if
 * their inputs now call for work. Derived values are computed from the fields on each read, so
 * they match the state after any setter. open swaps in a new source and clears the old cutout
 * state before resetting orientation, focus and phase.
 */
#include "Velmora/AppModel/AppModel.h"

#include "Velmora/AppModel/Texts.h"
#include "Velmora/AppModel/UserDialogs.h"
#include "Velmora/Basics/ImageAnalysis.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/Basics/PrintPreset.h"
#include "Velmora/platform/Bell.h"
#include "Velmora/platform/Bitmap.h"
#include "Velmora/platform/FileRevealer.h"
#include "Velmora/platform/Preferences.h"

#include <QFileInfo>
#include <QPointer>

namespace velmora {

namespace {

// Keys of the stored preferences; the matching setters write them and loadPreferences reads them
// back at construction.
const QString printFormatKey = QStringLiteral("printFormat");
const QString printPdfKey = QStringLiteral("printPdf");
const QString printerProfileKey = QStringLiteral("printerProfile");

}  // namespace

AppModel::AppModel(ModelServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_purpose(Purpose::print(PrintPreset::all().first())) {
    // loadPreferences writes the fields directly without emitting, which suits the constructor
    // because nothing can be connected yet.
    loadPreferences();
}

AppModel::~AppModel() = default;

void AppModel::loadPreferences() {
    // Without a preferences service the header defaults stay.
    if (!m_services.preferences) return;
    if (const auto raw = m_services.preferences->value(printFormatKey))
        m_printFormat = optionFromRawValue<PrintFormat>(*raw).value_or(PrintFormat::png);
    // Only the exact string "true" enables the PDF, which is what setPrintPdf writes; any other
    // stored text means false.
    if (const auto raw = m_services.preferences->value(printPdfKey)) m_printPdf = *raw == QLatin1String("true");
    // A stored profile is kept only while its path still names an existing file; otherwise the
    // model uses the builtin profile, which proofKey writes as "builtin". The stale entry stays in
    // the preferences.
    if (const auto path = m_services.preferences->value(printerProfileKey); path && QFileInfo(*path).isFile())
        m_printerProfile = *path;
}

// Setters: the effects run on every assignment, changed or not.

void AppModel::setPurpose(const Purpose& purpose) {
    assign(m_purpose, purpose, &AppModel::purposeChanged);
    resetResult();
    // A cutout purpose needs a cutout of the current source; prepareCutoutIfNeeded returns at once
    // if one exists or is being made.
    prepareCutoutIfNeeded();
    // Entering or leaving cutout mode changes which picture the proof shows.
    refreshProofIfNeeded();
}

void AppModel::setPhase(const Phase& phase) { assign(m_phase, phase, &AppModel::phaseChanged); }

void AppModel::setRemoveBackground(bool on) {
    // Background removal also switches on cutout mode through inCutoutMode, so this setter starts
    // the same preparation as setPurpose.
    assign(m_removeBackground, on, &AppModel::removeBackgroundChanged);
    resetResult();
    prepareCutoutIfNeeded();
    refreshProofIfNeeded();
}

void AppModel::setLandscape(bool on) {
    assign(m_landscape, on, &AppModel::landscapeChanged);
    resetResult();
}

void AppModel::setFit(FitMode fit) {
    assign(m_fit, fit, &AppModel::fitChanged);
    resetResult();
}

void AppModel::setFocus(QPointF focus) {
    // QPointF's == is fuzzy; the focus compares exactly.
    if (focus.x() != m_focus.x() || focus.y() != m_focus.y()) {
        m_focus = focus;
        emit focusChanged();
        emit stateChanged();
    }
    // Like the other setters, this resets a finished result even when the focus is unchanged.
    resetResult();
}

void AppModel::setBleed(bool on) {
    assign(m_bleed, on, &AppModel::bleedChanged);
    resetResult();
}

void AppModel::setPrintFormat(PrintFormat format) {
    assign(m_printFormat, format, &AppModel::printFormatChanged);
    // The preference is written on every call, not only on a change.
    if (m_services.preferences) m_services.preferences->setValue(printFormatKey, rawValue(format));
    resetResult();
}

void AppModel::setPrintPdf(bool on) {
    assign(m_printPdf, on, &AppModel::printPdfChanged);
    if (m_services.preferences)
        m_services.preferences->setValue(printPdfKey, on ? QStringLiteral("true") : QStringLiteral("false"));
    resetResult();
}

void AppModel::setPrinterProfile(const std::optional<QString>& path) {
    assign(m_printerProfile, path, &AppModel::printerProfileChanged);
    if (m_services.preferences) {
        if (path)
            m_services.preferences->setValue(printerProfileKey, *path);
        else
            m_services.preferences->remove(printerProfileKey);
    }
    // The cached proof was made with the previous profile, and proofKey includes the profile, so
    // the proof could no longer be shown.
    if (m_proof) {
        m_proof.reset();
        emit proofChanged();
        emit stateChanged();
    }
    // If a proof for the old profile is still running, this call returns early. finishProof later
    // discards that result because the key no longer matches, then calls refreshProofIfNeeded
    // again, which starts a proof with the new profile.
    refreshProofIfNeeded();
    resetResult();
}

void AppModel::setProofEnabled(bool on) {
    assign(m_proofEnabled, on, &AppModel::proofEnabledChanged);
    // Turning proofing off keeps m_proof; displayImage and displayMask ignore it while
    // m_proofEnabled is false.
    refreshProofIfNeeded();
}

void AppModel::setBlocks(const QList<TextBlock>& blocks) {
    assign(m_blocks, blocks, &AppModel::blocksChanged);
    resetResult();
}

void AppModel::setSelectedItemID(const std::optional<QUuid>& id) {
    // Selecting an item only changes the view, so the result is not reset.
    assign(m_selectedItemID, id, &AppModel::selectedItemIDChanged);
}

void AppModel::setShowTextPanel(bool on) { assign(m_showTextPanel, on, &AppModel::showTextPanelChanged); }

void AppModel::setVectorColor(VectorColor color) {
    assign(m_vectorColor, color, &AppModel::vectorColorChanged);
    resetResult();
}

void AppModel::setVectorDetail(VectorDetail detail) {
    assign(m_vectorDetail, detail, &AppModel::vectorDetailChanged);
    resetResult();
}

void AppModel::resetResult() {
    // Only done and failed go back to ready; a running job and an empty model are left as they
    // are.
    if (m_phase.is(Phase::Kind::done) || m_phase.is(Phase::Kind::failed)) setPhase(Phase::ready());
}

// Derived values

std::optional<PrintPlan> AppModel::printPlan() const {
    if (!m_source || m_purpose.kind() != Purpose::Kind::print) return std::nullopt;
    // A print plan exists only when a source is open and the purpose is print; it uses the
    // source's pixel size together with bleed, fit and orientation.
    return PrintPlan::make(m_purpose.preset(), m_source->width(), m_source->height(), m_bleed, m_fit, m_landscape);
}

std::optional<UpscalePlan> AppModel::upscalePlan() const {
    if (!m_source || m_purpose.kind() != Purpose::Kind::enlarge) return std::nullopt;
    return UpscalePlan(m_source->width(), m_source->height(), m_purpose.factor());
}

// Cutout mode applies to the cutout purpose, and also to any other purpose while background
// removal is on.
bool AppModel::inCutoutMode() const { return m_purpose.kind() == Purpose::Kind::cutout || m_removeBackground; }

bool AppModel::canRun() const {
    if (!m_source || m_phase.is(Phase::Kind::running)) return false;
    // In cutout mode a job needs a finished cutout, so a failed or still-running cutout blocks it.
    if (inCutoutMode() && (m_isPreparingCutout || !m_cutout)) return false;
    if (const auto plan = upscalePlan(); plan && !plan->allowed) return false;
    return true;
}

std::optional<Status> AppModel::status() const {
    if (!m_source) return std::nullopt;
    if (inCutoutMode()) {
        // The cutout messages, either preparing or failed, take precedence over the purpose's own
        // status.
        if (m_isPreparingCutout) return Status{ModelTexts::findingBackground, Status::Level::info};
        if (m_cutoutFailed) return Status{*m_cutoutFailed, Status::Level::warning};
    }
    switch (m_purpose.kind()) {
        case Purpose::Kind::print: {
            // printPlan() has a value here because a source exists and the purpose is print; the
            // same holds for upscalePlan() with enlarge below.
            const PrintPlan plan = *printPlan();
            return plan.isShort() ? Status{plan.shortWarning(), Status::Level::warning}
                                  : Status{plan.status(), Status::Level::ok};
        }
        case Purpose::Kind::enlarge: {
            const UpscalePlan plan = *upscalePlan();
            return Status{plan.description, plan.allowed ? Status::Level::ok : Status::Level::warning};
        }
        case Purpose::Kind::cutout:
            // For example, a 4000×3000 source gives the cutout prefix followed by "4000 × 3000px".
            return Status{ModelTexts::cutoutStatusPrefix +
                              QStringLiteral("%1 × %2px").arg(m_source->width()).arg(m_source->height()),
                          Status::Level::ok};
        case Purpose::Kind::vector:
            return m_source->isPhotoLike ? Status{ModelTexts::vectorLooksLikePhoto, Status::Level::warning}
                                         : Status{ModelTexts::vectorSuits, Status::Level::ok};
    }
    // Reached only for a kind outside the four handled above.
    return std::nullopt;
}

std::optional<QImage> AppModel::workingImage() const {
    if (!m_source) return std::nullopt;
    // Until the cutout is ready, cutout mode shows the source picture.
    if (inCutoutMode() && m_cutout) return *m_cutout->image;
    return *m_source->image;
}

QString AppModel::proofKey() const {
    // The key joins the source path, whether the cutout picture is used, and the profile path or
    // "builtin", for example "/x/a.png|false|builtin". A change to any of these makes a cached
    // proof stale.
    return (m_source ? m_source->url : QString()) + QStringLiteral("|") +
           (inCutoutMode() && m_cutout ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("|") +
           m_printerProfile.value_or(QStringLiteral("builtin"));
}

std::optional<QImage> AppModel::displayImage() const {
    // A proof whose key is stale is not shown; the working image stays on screen until the new
    // proof arrives.
    if (m_proofEnabled && m_proof && m_proof->key == proofKey()) return m_proof->image;
    return workingImage();
}

std::optional<QImage> AppModel::displayMask() const {
    if (m_proofEnabled && m_proof && m_proof->key == proofKey()) return m_proof->mask;
    return std::nullopt;
}

QString AppModel::printerProfileName() const {
    if (!m_printerProfile) return ModelTexts::builtinProfileName;
    // For example, "/p/My.Printer.icc" gives "My.Printer".
    return QFileInfo(*m_printerProfile).completeBaseName();
}

QString AppModel::phaseKey() const {
    switch (m_phase.kind()) {
        case Phase::Kind::empty: return QStringLiteral("empty");
        case Phase::Kind::ready: return QStringLiteral("ready");
        case Phase::Kind::running: return QStringLiteral("running");
        case Phase::Kind::failed: return QStringLiteral("failed");
        // The output URL makes the key of each finished result distinct, so stateChanged listeners
        // can tell two results apart.
        case Phase::Kind::done: return QStringLiteral("done-") + m_phase.output()->url;
    }
    return {};
}

// Source and result

void AppModel::open(const QString& path) {
    // A new source cannot be opened while a job runs.
    if (m_phase.is(Phase::Kind::running)) return;
    QImage image;
    try {
        // The file is converted to sRGB on load. Both a thrown error and a null image only beep,
        // and the current source stays.
        image = Bitmap::toSrgb(ImageFile::load(path));
    } catch (const std::exception&) {
        if (m_services.bell) m_services.bell->beep();
        return;
    }
    if (image.isNull()) {
        if (m_services.bell) m_services.bell->beep();
        return;
    }

    SourceImage source;
    // The absolute path serves as the source URL, which proofKey uses.
    source.url = QFileInfo(path).absoluteFilePath();
    source.isPhotoLike = ImageAnalysis::isPhotoLike(image);
    // The cutout code compares this shared pointer by identity. Each open therefore creates a new
    // identity, even when the same file is opened again.
    source.image = std::make_shared<const QImage>(std::move(image));
    // A source is landscape only when it is strictly wider than tall: 3000×2000 is landscape, and
    // a square is portrait.
    const bool wide = source.height() < source.width();

    assign(m_source, std::optional<SourceImage>(std::move(source)), &AppModel::sourceChanged);
    if (m_cutout) {
        m_cutout.reset();
        emit cutoutChanged();
        emit stateChanged();
    }
    assign(m_cutoutFailed, std::optional<QString>(), &AppModel::cutoutFailedChanged);
    // Clearing the record of a failed cutout lets the new source try again.
    m_failedCutoutSource.reset();
    setLandscape(wide);
    setFocus(QPointF(0.5, 0.5));
    // Every setter above has already reset a done or failed phase; this call also takes an empty
    // model to ready.
    setPhase(Phase::ready());
    // The cutout was cleared, so the first proof uses the source picture with "false" in its key.
    // When the cutout arrives, finishCutout calls refreshProofIfNeeded, and the key changes to
    // "true".
    prepareCutoutIfNeeded();
    refreshProofIfNeeded();
}

void AppModel::chooseFile() {
    if (!m_services.dialogs) return;
    m_services.dialogs->chooseFile(UserDialogs::FileKind::image, QString(),
                                   [self = QPointer<AppModel>(this)](const QString& path) {
                                       // The QPointer drops the callback if the model was
                                       // destroyed while the dialog was open.
                                       if (self) self->open(path);
                                   });
}

void AppModel::continueWithResult() {
    // Only a finished result can be continued with, and a vector output cannot be opened as a
    // bitmap source.
    if (!m_phase.is(Phase::Kind::done) || m_phase.output()->kind == Output::Kind::vector) return;
    // The URL is copied first because setRemoveBackground calls resetResult, which replaces the
    // done phase that holds the output.
    const QString result = m_phase.output()->url;
    // With background removal off, the reopened result does not start a new cutout unless the
    // purpose itself is cutout.
    setRemoveBackground(false);
    open(result);
}

void AppModel::backToSource() { setPhase(m_source ? Phase::ready() : Phase::empty()); }

void AppModel::revealResult() {
    // Only the done phase carries an output to reveal.
    if (m_phase.is(Phase::Kind::done) && m_services.revealer)
        m_services.revealer->revealInFileManager(m_phase.output()->url);
}

}  // namespace velmora
