#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace velmora::LzwStrips {

// A TIFF's LZW strips as one stream for a PDF's /LZWDecode filter (code
// width changing one code early, as in TIFF), without decoding them: each
// strip is a stream of its own that ends in an end code, so the codes are
// copied over with the end codes dropped and a clear code, written at the
// width the reader has reached, between strips. Throws PlatformError for a
// strip that is not LZW data.
QByteArray joined(const QList<QByteArrayView>& strips);

}  // namespace velmora::LzwStrips
