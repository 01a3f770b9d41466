#include "Velmora/platform/PngReader.h"

#include <QColorSpace>
#include <QPointF>

#include <libdeflate.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

namespace {

using Bytes = const std::uint8_t*;

std::uint32_t be32(Bytes p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool isType(Bytes chunk, const char* type) { return std::memcmp(chunk + 4, type, 4) == 0; }

// PNG's largest chunk length and image side.
constexpr std::uint32_t largest = 0x7fffffff;

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int channels = 0;  // 3 or 4
};

// The colour chunks, as Qt's reader takes them.
struct ColourChunks {
    bool srgb = false;
    std::optional<double> gamma;                   // the gAMA value: file gamma
    std::optional<std::array<QPointF, 4>> points;  // cHRM: white, red, green, blue
};

QColorSpace colourSpace(const ColourChunks& chunks) {
    if (chunks.srgb) return QColorSpace(QColorSpace::SRgb);
    if (!chunks.gamma || !(*chunks.gamma > 0)) return {};
    const float gamma = 1.0f / float(*chunks.gamma);
    if (chunks.points) {
        const auto& p = *chunks.points;
        const QColorSpace space(p[0], p[1], p[2], p[3], QColorSpace::TransferFunction::Gamma, gamma);
        if (space.isValid()) return space;
    }
    return QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma, gamma);
}

inline std::uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes a row's filter in place; `up` is the row above, unfiltered, or
// null for the first row.
template <int bpp>
bool unfilter(int type, std::uint8_t* row, const std::uint8_t* up, std::size_t length) {
    switch (type) {
        case 0: return true;
        case 1:
            for (std::size_t i = bpp; i < length; ++i) row[i] = std::uint8_t(row[i] + row[i - bpp]);
            return true;
        case 2:
            if (up)
                for (std::size_t i = 0; i < length; ++i) row[i] = std::uint8_t(row[i] + up[i]);
            return true;
        case 3:
            if (up) {
                for (std::size_t i = 0; i < bpp; ++i) row[i] = std::uint8_t(row[i] + (up[i] >> 1));
                for (std::size_t i = bpp; i < length; ++i)
                    row[i] = std::uint8_t(row[i] + ((row[i - bpp] + up[i]) >> 1));
            } else {
                for (std::size_t i = bpp; i < length; ++i) row[i] = std::uint8_t(row[i] + (row[i - bpp] >> 1));
            }
            return true;
        case 4:
            if (up) {
                for (std::size_t i = 0; i < bpp; ++i) row[i] = std::uint8_t(row[i] + up[i]);
                for (std::size_t i = bpp; i < length; ++i)
                    row[i] = std::uint8_t(row[i] + paeth(row[i - bpp], up[i], up[i - bpp]));
            } else {
                for (std::size_t i = bpp; i < length; ++i) row[i] = std::uint8_t(row[i] + row[i - bpp]);
            }
            return true;
        default: return false;
    }
}

// Expands an unfiltered row into 32-bit pixels: R, G, B, A in memory, or
// B, G, R, A (Qt's RGB32 and ARGB32 on a little-endian machine).
template <int channels, bool bgr>
void expand(const std::uint8_t* row, std::uint8_t* out, std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x, row += channels, out += 4) {
        out[0] = row[bgr ? 2 : 0];
        out[1] = row[1];
        out[2] = row[bgr ? 0 : 2];
        out[3] = channels == 4 ? row[3] : 255;
    }
}

// Unfilters the rows of `raw` (each a filter byte and `rowBytes` of data) one
// by one through two row buffers and expands each into `image`. `raw` may
// lie in the image's own memory, as long as each expanded row ends before
// the next raw row begins.
template <int channels, bool bgr>
bool unfilterInto(const std::uint8_t* raw, std::size_t rowBytes, QImage& image) {
    std::vector<std::uint8_t> up(rowBytes), current(rowBytes);
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = raw + std::size_t(y) * (rowBytes + 1);
        std::memcpy(current.data(), row + 1, rowBytes);
        if (!unfilter<channels>(row[0], current.data(), y > 0 ? up.data() : nullptr, rowBytes)) return false;
        expand<channels, bgr>(current.data(), image.scanLine(y), std::uint32_t(image.width()));
        std::swap(up, current);
    }
    return true;
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

QImage PngReader::read(QByteArray file, qint64 maxImageBytes) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto* data = reinterpret_cast<std::uint8_t*>(file.data());
    const std::size_t size = std::size_t(file.size());
    if (size < 8 || std::memcmp(data, signature, 8) != 0) return {};

    Header header;
    ColourChunks colours;
    // The IDAT chunks' data, moved together in place: the picture's zlib
    // stream, from the first chunk's data on.
    std::uint8_t* stream = nullptr;
    std::size_t streamSize = 0;
    bool inData = false, afterData = false, ended = false;
    for (std::size_t at = 8; !ended;) {
        if (size - at < 12) return {};
        const std::uint32_t length = be32(data + at);
        if (length > largest || length > size - at - 12) return {};
        std::uint8_t* chunk = data + at;
        std::uint8_t* body = chunk + 8;
        if (libdeflate_crc32(0, chunk + 4, length + 4) != be32(body + length)) return {};
        at += 12 + std::size_t(length);

        const bool first = header.width == 0;
        if (first != isType(chunk, "IHDR")) return {};
        if (isType(chunk, "IHDR")) {
            if (length != 13) return {};
            header.width = be32(body);
            header.height = be32(body + 4);
            const int depth = body[8], type = body[9];
            if (header.width == 0 || header.height == 0 || header.width > largest || header.height > largest ||
                depth != 8 || (type != 2 && type != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return {};
            header.channels = type == 6 ? 4 : 3;
        } else if (isType(chunk, "IDAT")) {
            if (afterData) return {};  // IDAT chunks must follow each other
            if (!inData) stream = body;
            std::memmove(stream + streamSize, body, length);  // over headers already read
            streamSize += length;
            inData = true;
        } else {
            afterData = inData;
            if (isType(chunk, "IEND")) {
                ended = true;
            } else if (isType(chunk, "iCCP") || isType(chunk, "tRNS")) {
                return {};  // left to the general reader
            } else if (isType(chunk, "sRGB")) {
                colours.srgb = length == 1 && body[0] <= 3;
            } else if (isType(chunk, "gAMA") && length == 4) {
                colours.gamma = be32(body) / 100000.0;
            } else if (isType(chunk, "cHRM") && length == 32) {
                std::array<QPointF, 4> points;
                for (int i = 0; i < 4; ++i)
                    points[size_t(i)] = QPointF(be32(body + 8 * i) / 100000.0, be32(body + 8 * i + 4) / 100000.0);
                colours.points = points;
            } else if (!(chunk[4] & 0x20)) {
                // An unknown chunk the reader must understand: not ours to read.
                if (!isType(chunk, "PLTE")) return {};
            }
        }
    }
    if (!inData) return {};

    const std::size_t rowBytes = std::size_t(header.width) * std::size_t(header.channels);
    if (qint64(header.width) * qint64(header.height) * 4 > maxImageBytes) return {};
    // Pictures in another colour space come in the formats Qt converts
    // colours in, in place.
    const QColorSpace space = colourSpace(colours);
    const bool bgr = space.isValid() && space != QColorSpace(QColorSpace::SRgb);
    const bool alpha = header.channels == 4;
    QImage image(int(header.width), int(header.height),
                 alpha ? (bgr ? QImage::Format_ARGB32 : QImage::Format_RGBA8888)
                       : (bgr ? QImage::Format_RGB32 : QImage::Format_RGBA8888_Premultiplied));
    if (image.isNull() || image.bytesPerLine() != qsizetype(header.width) * 4) return {};

    // An RGB picture is inflated into the end of its own image, which is
    // larger; the rows expand from the front without reaching a row not yet
    // read. An RGBA one needs a buffer of its own.
    const std::size_t rawSize = (rowBytes + 1) * header.height;
    const std::size_t imageSize = std::size_t(image.sizeInBytes());
    std::unique_ptr<std::uint8_t[]> separate;
    std::uint8_t* raw = nullptr;
    if (rawSize <= imageSize) {
        raw = image.bits() + (imageSize - rawSize);
    } else {
        separate = std::make_unique_for_overwrite<std::uint8_t[]>(rawSize);
        raw = separate.get();
    }
    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(libdeflate_alloc_decompressor());
    if (!inflater) return {};
    std::size_t produced = 0;
    if (libdeflate_zlib_decompress(inflater.get(), stream, streamSize, raw, rawSize, &produced) != LIBDEFLATE_SUCCESS ||
        produced != rawSize)
        return {};
    const bool unfiltered =
        alpha ? (bgr ? unfilterInto<4, true>(raw, rowBytes, image) : unfilterInto<4, false>(raw, rowBytes, image))
              : (bgr ? unfilterInto<3, true>(raw, rowBytes, image) : unfilterInto<3, false>(raw, rowBytes, image));
    if (!unfiltered) return {};
    image.setColorSpace(space);
    return image;
}

}  // namespace velmora
