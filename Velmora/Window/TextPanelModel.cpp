/*
 * Connects the text panel's QML to AppModel. Each getter reads the primary block or its selected
 * line fresh from the model on every call, and each setter checks an index or a number, then
 * copies, edits and writes the value back through setBlock or setItem. Every model stateChanged is
 * re-emitted as changed, the NOTIFY of every non-constant property, so the panel re-reads
 * everything after any edit. Enum cases map to menu indices by their order in allCases, in both
 * directions. The signals added and aligned pass new ids and pre-alignment snapshots on to the
 * views.
 */
#include "Velmora/Window/TextPanelModel.h"

#include "Velmora/AppModel/AppModel.h"
#include "Velmora/Window/Texts.h"

#include <QColor>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Ids travel to QML without braces and come back through QUuid::fromString, which accepts this
// form.
QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

// The position of the value in allCases. A value not listed gives allCases.size(), one past the
// last menu entry; the third case gives 2.
template <class Enum>
int indexOf(Enum value) {
    const auto& all = Enum::allCases;
    return int(std::find(all.begin(), all.end(), typename Enum::Value(value)) - all.begin());
}

// Negative or too-large indices give nullopt, so every setter that uses this ignores them. The -1
// that getters report for "no block" is therefore a no-op when written back.
template <class Enum>
std::optional<Enum> caseAt(int index) {
    if (index < 0 || index >= int(Enum::allCases.size())) return std::nullopt;
    return Enum(Enum::allCases[size_t(index)]);
}

// Titles in allCases order, so title i matches what indexOf and caseAt use as index i.
template <class Enum>
QStringList displayTitles() {
    QStringList list;
    for (auto value : Enum::allCases) list << Enum(value).displayTitle();
    return list;
}

}  // namespace

// The panel keeps no state of its own, so forwarding this one signal is enough to refresh every
// bound property.
TextPanelModel::TextPanelModel(AppModel& model, QObject* parent) : QObject(parent), m_model(model) {
    connect(&m_model, &AppModel::stateChanged, this, &TextPanelModel::changed);
}

// A function-local static built on first use; its order fixes the swatch indices that itemSwatch
// and setItemSwatch use.
const std::array<RGBA, 5>& TextPanelModel::palette() {
    static const std::array<RGBA, 5> colours{RGBA{1, 1, 1, 1}, RGBA{0.08, 0.08, 0.08, 1}, RGBA{0.86, 0.13, 0.13, 1},
                                             RGBA{1, 0.82, 0.1, 1}, RGBA{27.0 / 255, 71.0 / 255, 151.0 / 255, 1}};
    return colours;
}

// With bleed, 2 × bleedPerSideMM is taken off the paper height first. For example, a 100 mm trim
// at scale 0.425 gives 42.5, which lround turns into 43.
int TextPanelModel::titleMM(const std::optional<PrintPlan>& plan, double scale) {
    if (!plan) return 0;
    const double trim = plan->paperHeightMM - (plan->bleed ? 2 * PrintPlan::bleedPerSideMM : 0);
    return int(std::lround(trim * scale));
}

QString TextPanelModel::itemSizeLabel(double relSize, int titleMM) {
    // The nudge keeps 0.29 × 100 (28.999…) at 29: a slider value reads as set.
    const int percent = int(std::floor(relSize * 100 + 1e-9));
    // Rounded to the nearest millimetre, halves away from zero: 0.5 × 25 = 12.5 gives 13.
    const long height = std::lround(relSize * titleMM);
    return WindowTexts::itemSizePrefix + QString::number(percent) + WindowTexts::itemSizeMiddle +
           QString::number(height) + WindowTexts::itemSizeSuffix;
}

// The model returns the given fallback for an unknown id, so the id of the returned block is
// compared with the one asked for. A stale primary id therefore reads as no primary block.
std::optional<TextBlock> TextPanelModel::primaryBlock() const {
    const auto& id = m_model.primaryBlockID();
    if (!id) return std::nullopt;
    const TextBlock block = m_model.block(*id, TextBlock{});
    return block.id == *id ? std::optional(block) : std::nullopt;
}

// Only the primary block's lines are searched. A selected line id that is not among them gives
// nullopt, which hides the line editor.
std::optional<TextItem> TextPanelModel::selectedItem() const {
    const auto block = primaryBlock();
    const auto& id = m_model.selectedItemID();
    if (!block || !id) return std::nullopt;
    for (const TextItem& item : block->items)
        if (item.id == *id) return item;
    return std::nullopt;
}

// The edit works on a copy, and the whole block is written back in one setBlock call. Without a
// primary block the edit is never called.
void TextPanelModel::editPrimary(const std::function<void(TextBlock&)>& edit) {
    std::optional<TextBlock> block = primaryBlock();
    if (!block) return;
    edit(*block);
    m_model.setBlock(block->id, *block);
}

// Only the first line with this id is edited and written back. An id not in the primary block,
// such as the null id from unparsable text, writes nothing.
void TextPanelModel::editItem(const QUuid& id, const std::function<void(TextItem&)>& edit) {
    const auto block = primaryBlock();
    if (!block) return;
    for (TextItem item : block->items) {
        if (item.id != id) continue;
        edit(item);
        m_model.setItem(block->id, item);
        return;
    }
}

bool TextPanelModel::showPanel() const { return m_model.showTextPanel(); }
void TextPanelModel::setShowPanel(bool on) { m_model.setShowTextPanel(on); }

QStringList TextPanelModel::blockIds() const {
    QStringList ids;
    for (const TextBlock& block : m_model.blocks()) ids << idText(block.id);
    return ids;
}

// One map per block, with the keys the panel's rows read. A block counts as multiline from two
// lines up.
QVariantList TextPanelModel::blocks() const {
    QVariantList list;
    for (const TextBlock& block : m_model.blocks())
        list << QVariantMap{{QStringLiteral("id"), idText(block.id)},
                            {QStringLiteral("summary"), block.summary()},
                            {QStringLiteral("multiline"), block.items.size() >= 2},
                            {QStringLiteral("selected"), m_model.selectedBlockIDs().contains(block.id)},
                            {QStringLiteral("primary"), m_model.primaryBlockID() == block.id}};
    return list;
}

int TextPanelModel::selectedCount() const { return int(m_model.selectedBlockIDs().size()); }

QString TextPanelModel::primaryId() const {
    const auto block = primaryBlock();
    return block ? idText(block->id) : QString();
}

bool TextPanelModel::hasPlan() const { return m_model.printPlan().has_value(); }

// -1 without a primary block, so the menu shows no choice.
int TextPanelModel::alignmentIndex() const {
    const auto block = primaryBlock();
    return block ? indexOf(block->alignment) : -1;
}

void TextPanelModel::setAlignmentIndex(int index) {
    if (const auto alignment = caseAt<TextAlign>(index))
        editPrimary([&](TextBlock& block) { block.alignment = *alignment; });
}

double TextPanelModel::scale() const {
    const auto block = primaryBlock();
    return block ? block->scale : 0;
}

// NaN and infinities are dropped; any finite value goes to the model as it is.
void TextPanelModel::setScale(double scale) {
    if (std::isfinite(scale)) editPrimary([&](TextBlock& block) { block.scale = scale; });
}

double TextPanelModel::gap() const {
    const auto block = primaryBlock();
    return block ? block->gap : 0;
}

void TextPanelModel::setGap(double gap) {
    if (std::isfinite(gap)) editPrimary([&](TextBlock& block) { block.gap = gap; });
}

// Without a primary block, scale() is 0, so the label shows 0 mm.
QString TextPanelModel::blockSizeLabel() const {
    return WindowTexts::blockSizePrefix + QString::number(titleMM(m_model.printPlan(), scale())) +
           WindowTexts::millimetres;
}

QStringList TextPanelModel::itemIds() const {
    QStringList ids;
    if (const auto block = primaryBlock())
        for (const TextItem& item : block->items) ids << idText(item.id);
    return ids;
}

QVariantList TextPanelModel::items() const {
    QVariantList list;
    const auto block = primaryBlock();
    if (!block) return list;
    for (const TextItem& item : block->items)
        list << QVariantMap{{QStringLiteral("id"), idText(item.id)},
                            {QStringLiteral("text"), item.text},
                            {QStringLiteral("roleIndex"), indexOf(item.role)},
                            {QStringLiteral("roleTitle"), item.role.displayTitle()},
                            {QStringLiteral("selected"), m_model.selectedItemID() == item.id}};
    return list;
}

QString TextPanelModel::selectedItemId() const {
    const auto& id = m_model.selectedItemID();
    return id ? idText(*id) : QString();
}

// An empty or unparsable string gives the null id, which clears the line selection.
void TextPanelModel::setSelectedItemId(const QString& id) {
    const QUuid uuid = QUuid::fromString(id);
    m_model.setSelectedItemID(uuid.isNull() ? std::nullopt : std::optional(uuid));
}

bool TextPanelModel::hasItemEditor() const { return selectedItem().has_value(); }

QString TextPanelModel::itemHeading() const {
    const auto item = selectedItem();
    return item ? WindowTexts::selectedLinePrefix + item->role.displayTitle() : QString();
}

int TextPanelModel::itemFontIndex() const {
    const auto item = selectedItem();
    return item ? indexOf(item->font) : -1;
}

// Both a valid font index and a selected line are needed; the edit targets that line by its id.
void TextPanelModel::setItemFontIndex(int index) {
    const auto item = selectedItem();
    if (const auto font = caseAt<AppFont>(index); font && item)
        editItem(item->id, [&](TextItem& edited) { edited.font = *font; });
}

int TextPanelModel::itemEffectIndex() const {
    const auto item = selectedItem();
    return item ? indexOf(item->effect) : -1;
}

void TextPanelModel::setItemEffectIndex(int index) {
    const auto item = selectedItem();
    if (const auto effect = caseAt<TextEffect>(index); effect && item)
        editItem(item->id, [&](TextItem& edited) { edited.effect = *effect; });
}

double TextPanelModel::itemRelSize() const {
    const auto item = selectedItem();
    return item ? item->relSize : 0;
}

void TextPanelModel::setItemRelSize(double relSize) {
    const auto item = selectedItem();
    if (item && std::isfinite(relSize)) editItem(item->id, [&](TextItem& edited) { edited.relSize = relSize; });
}

QString TextPanelModel::itemSizeLabel() const {
    const auto item = selectedItem();
    return item ? itemSizeLabel(item->relSize, titleMM(m_model.printPlan(), scale())) : QString();
}

// An exact match against the palette: a colour set elsewhere that differs from every swatch gives
// -1.
int TextPanelModel::itemSwatch() const {
    const auto item = selectedItem();
    if (!item) return -1;
    const auto& colours = palette();
    const auto it = std::find(colours.begin(), colours.end(), item->color);
    return it == colours.end() ? -1 : int(it - colours.begin());
}

// The index is range-checked because it indexes the palette directly.
void TextPanelModel::setItemSwatch(int index) {
    const auto item = selectedItem();
    if (item && index >= 0 && index < int(palette().size()))
        editItem(item->id, [&](TextItem& edited) { edited.color = palette()[size_t(index)]; });
}

QStringList TextPanelModel::alignTitles() { return displayTitles<TextAlign>(); }
QStringList TextPanelModel::roleTitles() { return displayTitles<TextRole>(); }
QStringList TextPanelModel::fontTitles() { return displayTitles<AppFont>(); }
QStringList TextPanelModel::effectTitles() { return displayTitles<TextEffect>(); }

// One map per action, with its label and help text, in allCases order; align() takes the same
// index.
QVariantList TextPanelModel::alignActions() {
    QVariantList list;
    for (auto value : AlignAction::allCases) {
        const AlignAction action(value);
        list << QVariantMap{{QStringLiteral("label"), action.shortLabel()},
                            {QStringLiteral("help"), action.helpText()}};
    }
    return list;
}

QVariantList TextPanelModel::swatches() {
    QVariantList list;
    for (const RGBA& colour : palette()) list << colour.toQColor();
    return list;
}

// The block count is compared before and after, so added is emitted only when the model grew. The
// last block is then taken as the new one.
void TextPanelModel::addText(int presetIndex) {
    if (presetIndex < 0 || presetIndex >= int(allTextPresets.size())) return;
    const qsizetype count = m_model.blocks().size();
    m_model.addText(allTextPresets[presetIndex]);
    if (m_model.blocks().size() > count) emit added(idText(m_model.blocks().constLast().id));
}

void TextPanelModel::selectBlock(const QString& id, bool extend) {
    const QUuid uuid = QUuid::fromString(id);
    if (!uuid.isNull()) m_model.select(uuid, extend);
}

// Selecting without extend first replaces any earlier selection, so deleteSelectedBlocks removes
// only this block.
void TextPanelModel::deleteBlock(const QString& id) {
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull()) return;
    m_model.select(uuid, false);
    m_model.deleteSelectedBlocks();
}

// The snapshot is taken before the model moves anything, so receivers get the old positions. It is
// emitted even when no block moved.
void TextPanelModel::align(int actionIndex) {
    const auto action = caseAt<AlignAction>(actionIndex);
    if (!action) return;
    const QList<TextBlock> before = m_model.blocks();
    m_model.align(*action);
    emit aligned(before);
}

// The model selects a line it adds, so a changed selection is read as the new line's id. An
// unchanged or empty selection means nothing was added.
void TextPanelModel::addItem(int roleIndex) {
    const auto role = caseAt<TextRole>(roleIndex);
    if (!role) return;
    const auto selectedBefore = m_model.selectedItemID();
    m_model.addItem(*role);
    // Without a primary block nothing was added.
    const auto& selected = m_model.selectedItemID();
    if (selected && selected != selectedBefore) emit added(idText(*selected));
}

void TextPanelModel::deleteItem(const QString& id) {
    const QUuid uuid = QUuid::fromString(id);
    if (!uuid.isNull()) m_model.deleteItem(uuid);
}

// Unparsable id text becomes the null id, which editItem matches to no line.
void TextPanelModel::setItemText(const QString& id, const QString& text) {
    editItem(QUuid::fromString(id), [&](TextItem& item) { item.text = text; });
}

void TextPanelModel::setItemRole(const QString& id, int roleIndex) {
    if (const auto role = caseAt<TextRole>(roleIndex))
        editItem(QUuid::fromString(id), [&](TextItem& item) { item.setRole(*role); });
}

void TextPanelModel::applyStyleToAllItems() { m_model.applyStyleToAllItems(); }

}  // namespace velmora
