/*
 * Writes the text model as JSON and reads it back through helpers that each check one key. The
 * first problem throws TextDecodingError, prefixed with a dotted path built on the way down, e.g.
 * "[2].items[0].color.r: expected a number". decodeBlocks parses the document and hands each
 * element to blockAt with its index as path, which calls itemAt and colorAt in turn. Keys are read
 * in a fixed order that decides which problem is reported, and keys nobody asks for are ignored.
 */
#include "Velmora/TextLayer/TextCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

namespace velmora {

namespace {

[[noreturn]] void fail(const QString& path, const QString& problem) {
    throw TextDecodingError((path + QStringLiteral(": ") + problem).toStdString());
}

// An empty path means the top level, so a lone decodeBlock reports "id" rather than ".id".
QString at(const QString& path, const QString& key) { return path.isEmpty() ? key : path + QLatin1Char('.') + key; }

QJsonObject object(const QJsonValue& value, const QString& path) {
    // With no path yet there is nothing to name, so the message says "value".
    if (!value.isObject()) fail(path.isEmpty() ? QStringLiteral("value") : path, QStringLiteral("expected an object"));
    return value.toObject();
}

QJsonValue field(const QJsonObject& object, const QString& key, const QString& path) {
    const auto it = object.constFind(key);
    if (it == object.constEnd()) fail(at(path, key), QStringLiteral("missing key"));
    return *it;
}

double number(const QJsonObject& object, const QString& key, const QString& path) {
    const QJsonValue value = field(object, key, path);
    if (!value.isDouble()) fail(at(path, key), QStringLiteral("expected a number"));
    return value.toDouble();
}

QString string(const QJsonObject& object, const QString& key, const QString& path) {
    const QJsonValue value = field(object, key, path);
    if (!value.isString()) fail(at(path, key), QStringLiteral("expected a string"));
    return value.toString();
}

QUuid uuid(const QJsonObject& object, const QString& key, const QString& path) {
    // Only the bare 36-character hex form passes, the form uuidText writes; braced or other text
    // is rejected here with the text in the message.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QString text = string(object, key, path);
    if (!form.match(text).hasMatch()) fail(at(path, key), QStringLiteral("not a UUID: \"%1\"").arg(text));
    return QUuid::fromString(text);
}

template <typename Enum>
Enum enumeration(const QJsonObject& object, const QString& key, const QString& path) {
    const QString raw = string(object, key, path);
    // An empty optional for an unknown raw value becomes an error quoting that value.
    const auto value = Enum::fromRawValue(raw);
    if (!value) fail(at(path, key), QStringLiteral("unknown value \"%1\"").arg(raw));
    return *value;
}

// Upper case without braces, which the uuid reader's pattern accepts, so encoded ids read back.
QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

RGBA colorAt(const QJsonValue& value, const QString& path) {
    const QJsonObject o = object(value, path);
    return RGBA{number(o, QStringLiteral("r"), path), number(o, QStringLiteral("g"), path),
                number(o, QStringLiteral("b"), path), number(o, QStringLiteral("a"), path)};
}

TextItem itemAt(const QJsonValue& value, const QString& path) {
    const QJsonObject o = object(value, path);
    TextItem item;
    item.id = uuid(o, QStringLiteral("id"), path);
    item.text = string(o, QStringLiteral("text"), path);
    item.role = enumeration<TextRole>(o, QStringLiteral("role"), path);
    item.font = enumeration<AppFont>(o, QStringLiteral("font"), path);
    item.relSize = number(o, QStringLiteral("relSize"), path);
    // A missing colour key is reported under this item; problems inside it are reported by colorAt
    // under "color".
    item.color = colorAt(field(o, QStringLiteral("color"), path), at(path, QStringLiteral("color")));
    item.effect = enumeration<TextEffect>(o, QStringLiteral("effect"), path);
    return item;
}

TextBlock blockAt(const QJsonValue& value, const QString& path) {
    const QJsonObject o = object(value, path);
    TextBlock block;
    block.id = uuid(o, QStringLiteral("id"), path);

    const QString itemsPath = at(path, QStringLiteral("items"));
    const QJsonValue items = field(o, QStringLiteral("items"), path);
    if (!items.isArray()) fail(itemsPath, QStringLiteral("expected an array"));
    const QJsonArray itemArray = items.toArray();
    // Each item's path carries its index, e.g. "[0].items[3]", so an error points at one element.
    for (qsizetype i = 0; i < itemArray.size(); ++i)
        block.items.append(itemAt(itemArray.at(i), itemsPath + QStringLiteral("[%1]").arg(i)));

    block.alignment = enumeration<TextAlign>(o, QStringLiteral("alignment"), path);

    const QString positionPath = at(path, QStringLiteral("position"));
    const QJsonValue position = field(o, QStringLiteral("position"), path);
    // toArray on a non-array yields an empty array, so taking it before the check is harmless; the
    // check rejects anything but two numbers.
    const QJsonArray pair = position.toArray();
    if (!position.isArray() || pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
        fail(positionPath, QStringLiteral("expected [x, y]"));
    block.position = QPointF(pair.at(0).toDouble(), pair.at(1).toDouble());

    block.scale = number(o, QStringLiteral("scale"), path);
    block.gap = number(o, QStringLiteral("gap"), path);
    return block;
}

}  // namespace

namespace TextCoding {

QJsonObject encode(const RGBA& color) {
    return QJsonObject{{QStringLiteral("r"), color.r},
                       {QStringLiteral("g"), color.g},
                       {QStringLiteral("b"), color.b},
                       {QStringLiteral("a"), color.a}};
}

QJsonObject encode(const TextItem& item) {
    return QJsonObject{
        {QStringLiteral("id"), uuidText(item.id)},         {QStringLiteral("text"), item.text},
        {QStringLiteral("role"), item.role.rawValue()},    {QStringLiteral("font"), item.font.rawValue()},
        {QStringLiteral("relSize"), item.relSize},         {QStringLiteral("color"), encode(item.color)},
        {QStringLiteral("effect"), item.effect.rawValue()}};
}

QJsonObject encode(const TextBlock& block) {
    QJsonArray items;
    for (const TextItem& item : block.items) items.append(encode(item));
    return QJsonObject{{QStringLiteral("id"), uuidText(block.id)},
                       {QStringLiteral("items"), items},
                       {QStringLiteral("alignment"), block.alignment.rawValue()},
                       {QStringLiteral("position"), QJsonArray{block.position.x(), block.position.y()}},
                       {QStringLiteral("scale"), block.scale},
                       {QStringLiteral("gap"), block.gap}};
}

TextBlock decodeBlock(const QJsonValue& value) { return blockAt(value, QString()); }

QByteArray encodeBlocks(const QList<TextBlock>& blocks) {
    QJsonArray array;
    for (const TextBlock& block : blocks) array.append(encode(block));
    // Ids and enumerations are written in the forms the readers above require, so decodeBlocks
    // reads this back.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<TextBlock> decodeBlocks(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Parse errors and non-array documents are both reported under "document". A bad block throws
    // out of the loop below, so no partial list is returned.
    if (error.error != QJsonParseError::NoError) fail(QStringLiteral("document"), error.errorString());
    if (!document.isArray()) fail(QStringLiteral("document"), QStringLiteral("expected an array of blocks"));
    const QJsonArray array = document.array();
    QList<TextBlock> blocks;
    for (qsizetype i = 0; i < array.size(); ++i) blocks.append(blockAt(array.at(i), QStringLiteral("[%1]").arg(i)));
    return blocks;
}

}  // namespace TextCoding

}  // namespace velmora
