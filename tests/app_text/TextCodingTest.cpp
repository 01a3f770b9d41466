/*
 * Checks the JSON coding of text blocks. An encoded list of blocks decodes back equal, the encoder
 * writes the expected keys and value spellings, and the decoder also accepts lower-case ids. Most
 * tests start from an encoded sample block and damage one part of it. They show that decodeBlock
 * and decodeBlocks then throw TextDecodingError, with a message giving the path to the bad key.
 * Malformed or non-array documents throw too, while an empty array decodes to an empty list.
 */
#include "Velmora/TextLayer/TextCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Gives the block fields explicit values and the two items different roles and effects, with
// non-ASCII text and a line break, so a dropped or mangled field shows up in the round trip and
// key checks.
TextBlock sampleBlock() {
    TextBlock block;
    block.id = QUuid::createUuid();
    block.alignment = TextAlign::trailing;
    block.position = QPointF(0.125, 0.8);
    block.scale = 0.07;
    block.gap = 0.3;
    // newItem hands back an item that joins the block only when block.items is assigned below, so
    // the edits to title and price take effect.
    TextItem title = block.newItem(TextRole::title);
    title.text = "아메리카노\n(ICE)";
    title.color = RGBA{0.2, 0.4, 0.6, 0.9};
    title.effect = TextEffect::outline;
    TextItem price = block.newItem(TextRole::price);
    price.text = "4,500원";
    price.font = AppFont::nanumPen;
    price.effect = TextEffect::plain;
    block.items = {title, price};
    return block;
}

}  // namespace

TEST(TextCoding, RoundTripKeepsEveryField) {
    // The second block has no items and a gap of 0, so the round trip also covers an empty item
    // list.
    const QList<TextBlock> blocks{sampleBlock(),
                                  TextBlock{QUuid::createUuid(), {}, TextAlign::leading, {0, 1}, 0.1, 0}};
    EXPECT_EQ(TextCoding::decodeBlocks(TextCoding::encodeBlocks(blocks)), blocks);
}

TEST(TextCoding, WritesTheKeyedForm) {
    const TextBlock block = sampleBlock();
    const QJsonObject o = TextCoding::encode(block);
    // QJsonObject lists its keys sorted, so the expected list is alphabetical; matching it exactly
    // also proves no extra key is written.
    EXPECT_EQ(QStringList(o.keys()), (QStringList{"alignment", "gap", "id", "items", "position", "scale"}));
    // Ids are written without braces and in upper case.
    EXPECT_EQ(o["id"].toString(), block.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(o["alignment"].toString(), "trailing");
    EXPECT_EQ(o["position"].toArray(), (QJsonArray{0.125, 0.8}));
    const QJsonObject item = o["items"].toArray().at(1).toObject();
    EXPECT_EQ(QStringList(item.keys()), (QStringList{"color", "effect", "font", "id", "relSize", "role", "text"}));
    EXPECT_EQ(item["role"].toString(), "price");
    EXPECT_EQ(item["font"].toString(), "nanumPen");
    EXPECT_EQ(item["effect"].toString(), "plain");
    // The sample never sets relSize, so 0.8 is the value newItem gives the price role.
    EXPECT_EQ(item["relSize"].toDouble(), 0.8);
    EXPECT_EQ(QStringList(item["color"].toObject().keys()), (QStringList{"a", "b", "g", "r"}));
}

TEST(TextCoding, ReadsLowerCaseIds) {
    QJsonObject o = TextCoding::encode(sampleBlock());
    const QUuid id = QUuid::createUuid();
    // Overwrites the upper-case id with the lower-case form QUuid produces.
    o["id"] = id.toString(QUuid::WithoutBraces);
    EXPECT_EQ(TextCoding::decodeBlock(o).id, id);
}

// Every broken variant of a valid block must fail as a whole.
TEST(TextCoding, AnyMissingKeyWrongTypeOrUnknownValueFails) {
    using Edit = std::function<void(QJsonObject&)>;
    // Edits work on copies of the nested JSON values, so each changed object has to be written
    // back level by level into the block. An undefined value means remove the key.
    const auto onItem = [](const char* key, QJsonValue value) -> Edit {
        return [=](QJsonObject& block) {
            QJsonArray items = block["items"].toArray();
            QJsonObject item = items[0].toObject();
            if (value.isUndefined())
                item.remove(key);
            else
                item[key] = value;
            items[0] = item;
            block["items"] = items;
        };
    };
    const auto onBlock = [](const char* key, QJsonValue value) -> Edit {
        return [=](QJsonObject& block) {
            if (value.isUndefined())
                block.remove(key);
            else
                block[key] = value;
        };
    };
    // Changes the first item's colour and stores it back through onItem, since the colour sits two
    // levels down.
    const auto onColor = [&](const char* key, QJsonValue value) -> Edit {
        return [=](QJsonObject& block) {
            QJsonObject color = block["items"].toArray()[0].toObject()["color"].toObject();
            if (value.isUndefined())
                color.remove(key);
            else
                color[key] = value;
            onItem("color", color)(block);
        };
    };
    const QJsonValue missing(QJsonValue::Undefined);
    const struct {
        const char* name;
        Edit edit;
    } cases[] = {
        {"block without gap", onBlock("gap", missing)},
        {"block without id", onBlock("id", missing)},
        {"block without items", onBlock("items", missing)},
        {"block without alignment", onBlock("alignment", missing)},
        {"block without position", onBlock("position", missing)},
        {"block without scale", onBlock("scale", missing)},
        {"unknown alignment", onBlock("alignment", "justified")},
        {"scale as text", onBlock("scale", "0.1")},
        {"items not an array", onBlock("items", QJsonObject{})},
        {"position with one number", onBlock("position", QJsonArray{0.5})},
        {"position with text", onBlock("position", QJsonArray{0.5, "0.5"})},
        {"position as object", onBlock("position", QJsonObject{{"x", 0.5}, {"y", 0.5}})},
        {"id not a UUID", onBlock("id", "block-1")},
        {"id in braces", onBlock("id", QUuid::createUuid().toString())},
        {"item without text", onItem("text", missing)},
        {"item without relSize", onItem("relSize", missing)},
        {"item without color", onItem("color", missing)},
        {"unknown effect", onItem("effect", "glow")},
        {"unknown role", onItem("role", "headline")},
        {"unknown font", onItem("font", "comicSans")},
        {"effect as number", onItem("effect", 1)},
        {"text as number", onItem("text", 5)},
        {"relSize as null", onItem("relSize", QJsonValue::Null)},
        {"colour without alpha", onColor("a", missing)},
        {"colour component as text", onColor("r", "1")},
    };
    // Decoding the untouched block must succeed first, so each failure below comes from its own
    // edit.
    const QJsonObject valid = TextCoding::encode(sampleBlock());
    ASSERT_NO_THROW(TextCoding::decodeBlock(valid));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject broken = valid;
        c.edit(broken);
        EXPECT_THROW(TextCoding::decodeBlock(broken), TextDecodingError);
        // The broken block follows a valid one, so decodeBlocks must reject the whole list rather
        // than return the good part.
        const QByteArray document = QJsonDocument(QJsonArray{valid, broken}).toJson();
        EXPECT_THROW(TextCoding::decodeBlocks(document), TextDecodingError);
    }
}

TEST(TextCoding, ErrorsNameTheKey) {
    QJsonObject o = TextCoding::encode(sampleBlock());
    QJsonArray items = o["items"].toArray();
    QJsonObject second = items[1].toObject();
    second["effect"] = "glow";
    items[1] = second;
    o["items"] = items;
    try {
        TextCoding::decodeBlock(o);
        FAIL() << "decoded a block with an unknown effect";
    } catch (const TextDecodingError& e) {
        // The path names the second item by index and then the key.
        EXPECT_STREQ(e.what(), "items[1].effect: unknown value \"glow\"");
    }
}

TEST(TextCoding, MalformedDocumentsFail) {
    // An empty text, a truncated object, an object instead of an array, a number or null in place
    // of a block, and text that is not JSON.
    for (const char* text : {"", "{", "{\"id\": 1}", "[1]", "[null]", "nonsense"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TextCoding::decodeBlocks(text), TextDecodingError);
    }
    EXPECT_TRUE(TextCoding::decodeBlocks("[]").isEmpty());
}
