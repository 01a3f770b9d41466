#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <functional>
#include <vector>

namespace velmora {

// A TIFF's LZW strips as one stream for a PDF's /LZWDecode filter (code
// width changing one code early, as in TIFF), without decoding them: each
// strip is a stream of its own that ends in an end code, so the codes are
// copied over with the end codes dropped and a clear code, written at the
// width the reader has reached, between strips.
class LzwStrips {
public:
    // Walks every strip's codes (on two threads) to find where they end and
    // the code width there. Throws PlatformError for a strip that is not LZW
    // data. The strips' bytes must outlive the object.
    explicit LzwStrips(QList<QByteArrayView> strips);

    // Hands the stream on piece by piece, as it is made, so that a
    // print-sized picture is not held twice.
    void write(const std::function<void(QByteArrayView)>& piece) const;
    QByteArray joined() const;

    // Where a strip's codes lie, in bits: from `begin` (past a leading clear
    // code) to `end` (before the end code), and the code width a reader has
    // reached there.
    struct Extent {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        unsigned width = 9;
    };

private:
    QList<QByteArrayView> m_strips;
    std::vector<Extent> m_extents;
};

}  // namespace velmora
