/*
 * Declares the adapter that QML reaches as "app": properties grouped by part of the view, one
 * changed signal as the notifier of every property that can change, CONSTANT lists built from
 * option cases, and invokable actions that forward to AppModel. Enum-backed options appear as an
 * index plus a title list in the same order, so a combo box binds both together. The adapter keeps
 * only a reference to the model and its text panel child.
 */
#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

namespace velmora {

// Only held by reference here, so a declaration is enough; the source file includes the full
// header.
class AppModel;
class TextPanelModel;

// The application model as the QML views see it: plain properties that all
// announce themselves through one `changed` signal, raised on every change
// of the model, and the model's actions as invokable methods. Views only
// read these and call those; the adapter holds no state of its own.
class WindowModel : public QObject {
    Q_OBJECT
    // Phase and window
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString phaseKey READ phaseKey NOTIFY changed)
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY changed)
    // Purpose
    Q_PROPERTY(int purposeIndex READ purposeIndex WRITE setPurposeIndex NOTIFY changed)
    Q_PROPERTY(QVariantList purposeChips READ purposeChips CONSTANT)
    Q_PROPERTY(bool vectorRecommended READ vectorRecommended NOTIFY changed)
    Q_PROPERTY(QString purposeKind READ purposeKind NOTIFY changed)
    // Options
    Q_PROPERTY(bool removeBackground READ removeBackground WRITE setRemoveBackground NOTIFY changed)
    Q_PROPERTY(bool landscape READ landscape WRITE setLandscape NOTIFY changed)
    Q_PROPERTY(int fitIndex READ fitIndex WRITE setFitIndex NOTIFY changed)
    Q_PROPERTY(QStringList fitTitles READ fitTitles CONSTANT)
    Q_PROPERTY(bool bleed READ bleed WRITE setBleed NOTIFY changed)
    Q_PROPERTY(int printFormatIndex READ printFormatIndex WRITE setPrintFormatIndex NOTIFY changed)
    Q_PROPERTY(QStringList printFormatTitles READ printFormatTitles CONSTANT)
    Q_PROPERTY(bool printPdf READ printPdf WRITE setPrintPdf NOTIFY changed)
    Q_PROPERTY(QString outputLabel READ outputLabel NOTIFY changed)
    Q_PROPERTY(QString printerProfileName READ printerProfileName NOTIFY changed)
    Q_PROPERTY(bool hasCustomProfile READ hasCustomProfile NOTIFY changed)
    Q_PROPERTY(int vectorColorIndex READ vectorColorIndex WRITE setVectorColorIndex NOTIFY changed)
    Q_PROPERTY(QStringList vectorColorTitles READ vectorColorTitles CONSTANT)
    Q_PROPERTY(int vectorDetailIndex READ vectorDetailIndex WRITE setVectorDetailIndex NOTIFY changed)
    Q_PROPERTY(QStringList vectorDetailTitles READ vectorDetailTitles CONSTANT)
    Q_PROPERTY(QString textButtonLabel READ textButtonLabel NOTIFY changed)
    Q_PROPERTY(bool showTextPanel READ showTextPanel NOTIFY changed)
    Q_PROPERTY(QObject* text READ text CONSTANT)  // the text panel's view of the blocks
    // Proof
    Q_PROPERTY(bool proofEnabled READ proofEnabled WRITE setProofEnabled NOTIFY changed)
    Q_PROPERTY(bool isProofing READ isProofing NOTIFY changed)
    Q_PROPERTY(QString proofError READ proofError NOTIFY changed)
    Q_PROPERTY(QString proofText READ proofText NOTIFY changed)
    Q_PROPERTY(bool proofAllPrintable READ proofAllPrintable NOTIFY changed)
    Q_PROPERTY(bool proofOrange READ proofOrange NOTIFY changed)
    // Status and run
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString statusLevel READ statusLevel NOTIFY changed)
    Q_PROPERTY(bool canRun READ canRun NOTIFY changed)
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY changed)
    Q_PROPERTY(QString failedMessage READ failedMessage NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(double progressBarWidth READ progressBarWidth NOTIFY changed)
    // Preview
    Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY changed)
    Q_PROPERTY(double paperWidthMM READ paperWidthMM NOTIFY changed)
    Q_PROPERTY(double paperHeightMM READ paperHeightMM NOTIFY changed)
    Q_PROPERTY(bool planBleed READ planBleed NOTIFY changed)
    Q_PROPERTY(bool fill READ fill NOTIFY changed)
    Q_PROPERTY(QString presetId READ presetId NOTIFY changed)
    Q_PROPERTY(QPointF focus READ focus WRITE setFocus NOTIFY changed)
    Q_PROPERTY(QImage workingImage READ workingImage NOTIFY changed)
    Q_PROPERTY(QImage displayImage READ displayImage NOTIFY changed)
    Q_PROPERTY(QImage displayMask READ displayMask NOTIFY changed)
    Q_PROPERTY(bool workingHasAlpha READ workingHasAlpha NOTIFY changed)
    // Result
    Q_PROPERTY(QString resultKind READ resultKind NOTIFY changed)
    Q_PROPERTY(QUrl resultUrl READ resultUrl NOTIFY changed)
    Q_PROPERTY(QImage resultImage READ resultImage NOTIFY changed)
    Q_PROPERTY(QImage beforeImage READ beforeImage NOTIFY changed)
    Q_PROPERTY(QString resultSummary READ resultSummary NOTIFY changed)
    Q_PROPERTY(QString resultWarning READ resultWarning NOTIFY changed)
    Q_PROPERTY(QStringList resultFacts READ resultFacts NOTIFY changed)

public:
    // The model is held by reference and must outlive the adapter.
    explicit WindowModel(AppModel& model, QObject* parent = nullptr);

    // Gives the same model, writable, even through a const adapter.
    AppModel& model() const { return m_model; }

    // "running", "done", "failed", "empty" or "ready".
    QString phase() const;
    QString phaseKey() const;
    // True whenever the model has a source, which subtitle and beforeImage also depend on.
    bool hasSource() const;
    QString subtitle() const;
    QString windowTitle() const;

    // Position in Purpose::offered(); writes outside that list are ignored.
    int purposeIndex() const;
    void setPurposeIndex(int index);
    // Maps with the keys title, group, help and shortcut; group is "print", "image" or "logo".
    static QVariantList purposeChips();
    bool vectorRecommended() const;
    QString purposeKind() const;

    bool removeBackground() const;
    void setRemoveBackground(bool on);
    bool landscape() const;
    void setLandscape(bool on);
    // Position in FitMode's case list; writes outside it are ignored and leave the fit as it was.
    int fitIndex() const;
    void setFitIndex(int index);
    // Titles in the same order that fitIndex counts.
    static QStringList fitTitles();
    bool bleed() const;
    void setBleed(bool on);
    // Same index scheme as fitIndex, over PrintFormat.
    int printFormatIndex() const;
    void setPrintFormatIndex(int index);
    static QStringList printFormatTitles();
    bool printPdf() const;
    void setPrintPdf(bool on);
    QString outputLabel() const;
    QString printerProfileName() const;
    bool hasCustomProfile() const;
    // Same index-and-titles scheme as the fit, over VectorColor here and VectorDetail below.
    int vectorColorIndex() const;
    void setVectorColorIndex(int index);
    static QStringList vectorColorTitles();
    int vectorDetailIndex() const;
    void setVectorDetailIndex(int index);
    static QStringList vectorDetailTitles();
    QString textButtonLabel() const;
    bool showTextPanel() const;
    // The same object as the text property, with its own type for C++ callers.
    TextPanelModel* textPanel() const { return m_text; }
    QObject* text() const;

    bool proofEnabled() const;
    void setProofEnabled(bool on);
    bool isProofing() const;
    QString proofError() const;
    // Empty, like the two flags below are false, until the model has a finished proof.
    QString proofText() const;
    bool proofAllPrintable() const;
    bool proofOrange() const;

    QString statusText() const;
    // "ok", "info" or "warning"; empty without a status.
    QString statusLevel() const;
    bool canRun() const;
    QString actionTitle() const;
    QString failedMessage() const;
    // Empty outside the running phase.
    QString progressText() const;
    double progressValue() const;  // -1 without a value
    // The filled width of the track, with -1 from progressValue treated as 0.
    double progressBarWidth() const;

    bool hasPlan() const;
    // Zero, like paperHeightMM, without a print plan.
    double paperWidthMM() const;
    double paperHeightMM() const;
    bool planBleed() const;
    // True when the fit option is fill, with or without a plan.
    bool fill() const;
    QString presetId() const;
    QPointF focus() const;
    void setFocus(QPointF focus);
    // A null QImage stands for no image in this and the other image properties.
    QImage workingImage() const;
    QImage displayImage() const;
    QImage displayMask() const;
    bool workingHasAlpha() const;

    // "compare", "transparent", "paper", "vector", or empty without an output.
    QString resultKind() const;
    QUrl resultUrl() const;
    QImage resultImage() const;
    QImage beforeImage() const;
    QString resultSummary() const;
    QString resultWarning() const;
    // Empty without an output.
    QStringList resultFacts() const;

    // Opens the first of the dropped URLs; false (the drop is refused) when
    // there is none or it is not a local file.
    Q_INVOKABLE bool openDropped(const QList<QUrl>& urls);
    // Each action from here to useDefaultProfile forwards to the AppModel method of the same name,
    // except useDefaultProfile, which passes no profile to setPrinterProfile.
    Q_INVOKABLE void chooseFile();
    Q_INVOKABLE void run();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void revealResult();
    Q_INVOKABLE void continueWithResult();
    Q_INVOKABLE void backToSource();
    Q_INVOKABLE void choosePrinterProfile();
    Q_INVOKABLE void useDefaultProfile();
    // Adds the title-and-price block when there is none, else shows or hides
    // the text panel.
    Q_INVOKABLE void textButtonPressed();

signals:
    // Emitted for every AppModel::stateChanged; QML re-reads all properties that name it.
    void changed();

private:
    AppModel& m_model;
    // Created by the constructor as this object's child, so Qt deletes it with the adapter.
    TextPanelModel* m_text;
};

}  // namespace velmora
