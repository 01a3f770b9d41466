#pragma once

#include "Velmora/TextLayer/RGBA.h"
#include "Velmora/TextLayer/TextBlock.h"
#include "Velmora/TextLayer/TextItem.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <stdexcept>

namespace velmora {

// The keyed form of the text model as JSON: keys are the field names,
// enumerations their raw values, ids the textual UUID, the position [x, y].
// Reading needs every key with the right type and a known raw value, or it
// fails as a whole.

class TextDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace TextCoding {

QJsonObject encode(const RGBA& color);
QJsonObject encode(const TextItem& item);
QJsonObject encode(const TextBlock& block);

// Throws TextDecodingError naming the offending key.
TextBlock decodeBlock(const QJsonValue& value);

// A JSON document holding an array of blocks.
QByteArray encodeBlocks(const QList<TextBlock>& blocks);
QList<TextBlock> decodeBlocks(const QByteArray& json);

}  // namespace TextCoding

}  // namespace velmora
