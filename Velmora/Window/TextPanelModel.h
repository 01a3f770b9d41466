#pragma once

#include "Velmora/Basics/PrintPlan.h"
#include "Velmora/TextLayer/TextBlock.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>
#include <optional>

namespace velmora {

class AppModel;

// The text blocks as the text panel sees them: the block list, the primary
// block and its selected line as plain values, and every edit as an
// invokable method that writes through the model (a shown result is reset
// by any of them). Lists come as ids plus values, so that the rows built
// from the ids stay in place, and keep their focus, while their values
// change under a text field being typed into.
class TextPanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showPanel READ showPanel WRITE setShowPanel NOTIFY changed)
    Q_PROPERTY(QStringList blockIds READ blockIds NOTIFY changed)
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(QString primaryId READ primaryId NOTIFY changed)
    Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY changed)
    // The primary block
    Q_PROPERTY(int alignmentIndex READ alignmentIndex WRITE setAlignmentIndex NOTIFY changed)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY changed)
    Q_PROPERTY(double gap READ gap WRITE setGap NOTIFY changed)
    Q_PROPERTY(QString blockSizeLabel READ blockSizeLabel NOTIFY changed)
    Q_PROPERTY(QStringList itemIds READ itemIds NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    // Its selected line
    Q_PROPERTY(QString selectedItemId READ selectedItemId WRITE setSelectedItemId NOTIFY changed)
    Q_PROPERTY(bool hasItemEditor READ hasItemEditor NOTIFY changed)
    Q_PROPERTY(QString itemHeading READ itemHeading NOTIFY changed)
    Q_PROPERTY(int itemFontIndex READ itemFontIndex WRITE setItemFontIndex NOTIFY changed)
    Q_PROPERTY(int itemEffectIndex READ itemEffectIndex WRITE setItemEffectIndex NOTIFY changed)
    Q_PROPERTY(double itemRelSize READ itemRelSize WRITE setItemRelSize NOTIFY changed)
    Q_PROPERTY(QString itemSizeLabel READ itemSizeLabel NOTIFY changed)
    Q_PROPERTY(int itemSwatch READ itemSwatch WRITE setItemSwatch NOTIFY changed)
    // Fixed lists in menu order
    Q_PROPERTY(QStringList alignTitles READ alignTitles CONSTANT)
    Q_PROPERTY(QStringList roleTitles READ roleTitles CONSTANT)
    Q_PROPERTY(QStringList fontTitles READ fontTitles CONSTANT)
    Q_PROPERTY(QStringList effectTitles READ effectTitles CONSTANT)
    Q_PROPERTY(QVariantList alignActions READ alignActions CONSTANT)
    Q_PROPERTY(QVariantList swatches READ swatches CONSTANT)

public:
    explicit TextPanelModel(AppModel& model, QObject* parent = nullptr);

    // The five colours of the style editor: white, near black, red, yellow,
    // navy, all opaque.
    static const std::array<RGBA, 5>& palette();
    // The title's letter height in whole millimetres: the trim height times
    // the block's scale; 0 without a plan.
    static int titleMM(const std::optional<PrintPlan>& plan, double scale);
    // "크기 · 제목의 42% (약 13mm)": the percentage truncated, the height
    // rounded.
    static QString itemSizeLabel(double relSize, int titleMM);

    bool showPanel() const;
    void setShowPanel(bool on);
    QStringList blockIds() const;
    QVariantList blocks() const;
    int selectedCount() const;
    QString primaryId() const;
    bool hasPlan() const;

    int alignmentIndex() const;
    void setAlignmentIndex(int index);
    double scale() const;
    void setScale(double scale);
    double gap() const;
    void setGap(double gap);
    QString blockSizeLabel() const;
    QStringList itemIds() const;
    QVariantList items() const;

    QString selectedItemId() const;
    void setSelectedItemId(const QString& id);
    bool hasItemEditor() const;
    QString itemHeading() const;
    int itemFontIndex() const;
    void setItemFontIndex(int index);
    int itemEffectIndex() const;
    void setItemEffectIndex(int index);
    double itemRelSize() const;
    void setItemRelSize(double relSize);
    QString itemSizeLabel() const;
    int itemSwatch() const;  // -1 when the colour is none of the palette
    void setItemSwatch(int index);

    static QStringList alignTitles();
    static QStringList roleTitles();
    static QStringList fontTitles();
    static QStringList effectTitles();
    static QVariantList alignActions();
    static QVariantList swatches();

    Q_INVOKABLE void addText(int presetIndex);
    Q_INVOKABLE void selectBlock(const QString& id, bool extend);
    // Makes the selection exactly this block and deletes it, undoably.
    Q_INVOKABLE void deleteBlock(const QString& id);
    Q_INVOKABLE void align(int actionIndex);
    Q_INVOKABLE void addItem(int roleIndex);
    Q_INVOKABLE void deleteItem(const QString& id);
    Q_INVOKABLE void setItemText(const QString& id, const QString& text);
    // The role's size and font come with it; the words, colour and effect
    // stay.
    Q_INVOKABLE void setItemRole(const QString& id, int roleIndex);
    Q_INVOKABLE void applyStyleToAllItems();

signals:
    void changed();
    // A block or a line that has just been added here, by its id: the views
    // show it coming in.
    void added(const QString& id);
    // The selected blocks were aligned here; every block as it was before,
    // so that the paper can show them moving.
    void aligned(const QList<velmora::TextBlock>& before);

private:
    std::optional<TextBlock> primaryBlock() const;
    std::optional<TextItem> selectedItem() const;
    // Edits the primary block, or one of its lines, through the model; does
    // nothing when it is gone.
    void editPrimary(const std::function<void(TextBlock&)>& edit);
    void editItem(const QUuid& id, const std::function<void(TextItem&)>& edit);

    AppModel& m_model;
};

}  // namespace velmora
