#pragma once

#include "Velmora/AppModel/Job.h"
#include "Velmora/AppModel/Phase.h"
#include "Velmora/AppModel/SourceImage.h"
#include "Velmora/AppModel/TextPreset.h"
#include "Velmora/Basics/Options.h"
#include "Velmora/Basics/PrintPlan.h"
#include "Velmora/Basics/Purpose.h"
#include "Velmora/Basics/UpscalePlan.h"
#include "Velmora/TextLayer/TextBlock.h"
#include "Velmora/platform/KeyMonitor.h"
#include "Velmora/platform/WorkerThreads.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QUuid>
#include <memory>
#include <optional>
#include <stop_token>

namespace velmora {

class Bell;
class FileRevealer;
class Notifier;
class Preferences;
class UndoManager;
class UserDialogs;

// What the model needs of the platform and the window. Every pointer may be
// null: that service then does nothing (a headless run has no dialogs and no
// undo).
struct ModelServices {
    Notifier* notifier = nullptr;
    FileRevealer* revealer = nullptr;
    Bell* bell = nullptr;
    Preferences* preferences = nullptr;
    UserDialogs* dialogs = nullptr;
    KeyMonitor* keyMonitor = nullptr;
    // The undo manager of the window the user works in (key, else main).
    std::function<UndoManager*()> activeUndoManager;
};

// The one model of the application window: every choice the user makes, the
// source, the job and its result, the cached proof and cutout, the text
// blocks and their selection. It lives on the main thread; pixel work, files
// and tools run on worker threads whose results it checks for staleness
// before it applies them. Setters notify only on a change, but their effects
// run on every assignment.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool removeBackground READ removeBackground WRITE setRemoveBackground NOTIFY removeBackgroundChanged)
    Q_PROPERTY(bool landscape READ landscape WRITE setLandscape NOTIFY landscapeChanged)
    Q_PROPERTY(QPointF focus READ focus WRITE setFocus NOTIFY focusChanged)
    Q_PROPERTY(bool bleed READ bleed WRITE setBleed NOTIFY bleedChanged)
    Q_PROPERTY(bool proofEnabled READ proofEnabled WRITE setProofEnabled NOTIFY proofEnabledChanged)
    Q_PROPERTY(bool isProofing READ isProofing NOTIFY isProofingChanged)
    Q_PROPERTY(bool showTextPanel READ showTextPanel WRITE setShowTextPanel NOTIFY showTextPanelChanged)
    Q_PROPERTY(bool isPreparingCutout READ isPreparingCutout NOTIFY isPreparingCutoutChanged)
    Q_PROPERTY(bool canRun READ canRun NOTIFY stateChanged)
    Q_PROPERTY(QString phaseKey READ phaseKey NOTIFY stateChanged)
    Q_PROPERTY(QString printerProfileName READ printerProfileName NOTIFY stateChanged)
    Q_PROPERTY(QString proofKey READ proofKey NOTIFY stateChanged)

public:
    struct Proof {
        QImage image;
        std::optional<QImage> mask;
        double percent = 0;
        QString key;
    };
    struct Cutout {
        std::shared_ptr<const QImage> image;
    };

    explicit AppModel(ModelServices services = {}, QObject* parent = nullptr);
    ~AppModel() override;

    // Fields
    const Purpose& purpose() const { return m_purpose; }
    void setPurpose(const Purpose& purpose);
    const Phase& phase() const { return m_phase; }
    const std::optional<SourceImage>& source() const { return m_source; }
    bool removeBackground() const { return m_removeBackground; }
    void setRemoveBackground(bool on);
    bool landscape() const { return m_landscape; }
    void setLandscape(bool on);
    FitMode fit() const { return m_fit; }
    void setFit(FitMode fit);
    QPointF focus() const { return m_focus; }
    void setFocus(QPointF focus);
    bool bleed() const { return m_bleed; }
    void setBleed(bool on);
    PrintFormat printFormat() const { return m_printFormat; }
    void setPrintFormat(PrintFormat format);
    // Every print gets its PDF, not only one with text.
    bool printPdf() const { return m_printPdf; }
    void setPrintPdf(bool on);
    const std::optional<QString>& printerProfile() const { return m_printerProfile; }
    void setPrinterProfile(const std::optional<QString>& path);
    bool proofEnabled() const { return m_proofEnabled; }
    void setProofEnabled(bool on);
    const std::optional<Proof>& proof() const { return m_proof; }
    bool isProofing() const { return m_isProofing; }
    const std::optional<QString>& proofError() const { return m_proofError; }
    const QList<TextBlock>& blocks() const { return m_blocks; }
    void setBlocks(const QList<TextBlock>& blocks);
    const QSet<QUuid>& selectedBlockIDs() const { return m_selectedBlockIDs; }
    const std::optional<QUuid>& primaryBlockID() const { return m_primaryBlockID; }
    const std::optional<QUuid>& selectedItemID() const { return m_selectedItemID; }
    void setSelectedItemID(const std::optional<QUuid>& id);
    bool showTextPanel() const { return m_showTextPanel; }
    void setShowTextPanel(bool on);
    VectorColor vectorColor() const { return m_vectorColor; }
    void setVectorColor(VectorColor color);
    VectorDetail vectorDetail() const { return m_vectorDetail; }
    void setVectorDetail(VectorDetail detail);
    const std::optional<Cutout>& cutout() const { return m_cutout; }
    bool isPreparingCutout() const { return m_isPreparingCutout; }
    const std::optional<QString>& cutoutFailed() const { return m_cutoutFailed; }
    const std::optional<QUuid>& currentJobID() const { return m_currentJobID; }

    // Derived values
    std::optional<PrintPlan> printPlan() const;
    std::optional<UpscalePlan> upscalePlan() const;
    bool canRun() const;
    std::optional<Status> status() const;
    bool inCutoutMode() const;
    std::optional<QImage> workingImage() const;
    QString proofKey() const;
    std::optional<QImage> displayImage() const;
    std::optional<QImage> displayMask() const;
    QString printerProfileName() const;
    QString phaseKey() const;

    // Source and result
    Q_INVOKABLE void open(const QString& path);
    Q_INVOKABLE void chooseFile();
    Q_INVOKABLE void continueWithResult();
    Q_INVOKABLE void backToSource();
    Q_INVOKABLE void revealResult();

    // Jobs
    Q_INVOKABLE void run();
    Q_INVOKABLE void cancel();

    // Proof and cutout
    void refreshProofIfNeeded();
    void prepareCutoutIfNeeded();
    Q_INVOKABLE void choosePrinterProfile();
    // Tries a failed proof or cutout again for unchanged inputs.
    Q_INVOKABLE void retryProof();
    Q_INVOKABLE void retryCutout();

    // Text blocks
    void addText(TextPreset preset);
    void select(const std::optional<QUuid>& id, bool extend);
    // Makes a selected block the primary one, leaving the selection as it is
    // (a multi-selection is dragged by any of its blocks); the selected line
    // moves to its first line. Ids outside the selection are ignored.
    void setPrimaryBlockID(const QUuid& id);
    void addItem(TextRole role);
    void deleteItem(const QUuid& id);
    void applyStyleToAllItems();
    void align(AlignAction action);
    bool canDeleteSelectedBlocks() const;
    // Deletes the selected blocks, undoably with `undo`, else with the
    // active window's undo manager (none: not undoable).
    void deleteSelectedBlocks(UndoManager* undo = nullptr);
    // The block with this id, or `fallback` when it is gone; setting replaces
    // the block while it exists.
    TextBlock block(const QUuid& id, const TextBlock& fallback) const;
    void setBlock(const QUuid& id, const TextBlock& block);
    TextItem item(const QUuid& blockID, const TextItem& fallback) const;
    void setItem(const QUuid& blockID, const TextItem& item);

    // Delete keys
    void installKeyMonitor();
    bool handleKeyDown(const KeyPress& press);

    // Background work still running (jobs, proofs, cutouts); for tests and
    // diagnostic runs.
    int runningWork() const { return m_threads.running(); }

signals:
    void purposeChanged();
    void phaseChanged();
    void sourceChanged();
    void removeBackgroundChanged();
    void landscapeChanged();
    void fitChanged();
    void focusChanged();
    void bleedChanged();
    void printFormatChanged();
    void printPdfChanged();
    void printerProfileChanged();
    void proofEnabledChanged();
    void proofChanged();
    void isProofingChanged();
    void proofErrorChanged();
    void blocksChanged();
    void selectedBlockIDsChanged();
    void primaryBlockIDChanged();
    void selectedItemIDChanged();
    void showTextPanelChanged();
    void vectorColorChanged();
    void vectorDetailChanged();
    void cutoutChanged();
    void isPreparingCutoutChanged();
    void cutoutFailedChanged();
    // Any field changed: derived values may have changed.
    void stateChanged();

private:
    // Stores the value; announces it only when it differs.
    template <class T>
    void assign(T& field, const T& value, void (AppModel::*changed)()) {
        if (field == value) return;
        field = value;
        emit(this->*changed)();
        emit stateChanged();
    }

    void resetResult();
    void setPhase(const Phase& phase);
    void loadPreferences();

    // Jobs
    Job makeJob() const;
    void perform(const Job& job);
    void finish(const QUuid& id, const std::stop_token& stop, const std::optional<Output>& output,
                const std::optional<QString>& error, const QStringList& placed);
    void showStep(const QUuid& id, const QString& text, std::optional<double> progress, const QString& timeLeft,
                  bool onlyWhileRunning);

    // Proof and cutout
    void finishProof(const QString& key, std::optional<Proof> proof, const std::optional<QString>& error);
    void finishCutout(const std::shared_ptr<const QImage>& from, std::shared_ptr<const QImage> result,
                      const std::optional<QString>& error);

    // Text blocks
    using RemovedBlocks = QList<QPair<int, TextBlock>>;
    void restoreBlocks(const RemovedBlocks& removed, UndoManager* undo);
    void setSelection(const QSet<QUuid>& ids, const std::optional<QUuid>& primary);
    std::optional<TextBlock> primaryBlock() const;

    ModelServices m_services;

    Purpose m_purpose;
    Phase m_phase = Phase::empty();
    std::optional<SourceImage> m_source;
    bool m_removeBackground = false;
    bool m_landscape = false;
    FitMode m_fit = FitMode::fill;
    QPointF m_focus{0.5, 0.5};
    bool m_bleed = true;
    PrintFormat m_printFormat = PrintFormat::png;
    bool m_printPdf = false;
    std::optional<QString> m_printerProfile;
    bool m_proofEnabled = false;
    std::optional<Proof> m_proof;
    bool m_isProofing = false;
    std::optional<QString> m_proofError;
    QList<TextBlock> m_blocks;
    QSet<QUuid> m_selectedBlockIDs;
    std::optional<QUuid> m_primaryBlockID;
    std::optional<QUuid> m_selectedItemID;
    bool m_showTextPanel = false;
    VectorColor m_vectorColor = VectorColor::color;
    VectorDetail m_vectorDetail = VectorDetail::normal;
    std::optional<Cutout> m_cutout;
    bool m_isPreparingCutout = false;
    std::optional<QString> m_cutoutFailed;
    std::optional<std::stop_source> m_runTask;
    bool m_keyMonitorInstalled = false;
    std::optional<QUuid> m_currentJobID;

    // The inputs of the last failed attempt, so that it is not repeated
    // until they change.
    std::optional<QString> m_failedProofKey;
    std::shared_ptr<const QImage> m_failedCutoutSource;

    WorkerThreads m_threads;  // last: stopped and joined before the rest goes
};

}  // namespace velmora
