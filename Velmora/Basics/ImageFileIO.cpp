// Reading pictures and writing PNG.
#include "Velmora/Basics/ImageFile.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ExifOrientation.h"
#include "Velmora/Basics/HeifReader.h"
#include "Velmora/platform/Bitmap.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace velmora {

namespace {

// Decoded pictures larger than this are refused rather than risking the
// memory of the whole application (about 268 megapixels of RGBA).
constexpr int maxDecodeMB = 1024;

// The PNG signature followed by the chunks; each chunk is length, type,
// data, CRC. Returns the bytes without the chunks of the given type, or the
// input unchanged when it is not a well-formed chunk sequence.
QByteArray withoutPngChunk(const QByteArray& png, const char type[4]) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(signature)) return png;
    QByteArray out = signature;
    qsizetype pos = signature.size();
    while (pos < png.size()) {
        if (png.size() - pos < 12) return png;
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        if (length > quint32(png.size() - pos - 12)) return png;
        const qsizetype chunkSize = 12 + qsizetype(length);
        if (std::memcmp(png.constData() + pos + 4, type, 4) != 0) out.append(png.constData() + pos, chunkSize);
        pos += chunkSize;
    }
    return out;
}

QImage readWithQt(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(maxDecodeMB);
    const QImage image = reader.read();
    if (image.isNull() || reader.transformation() != QImageIOHandler::TransformationNone) return image;
    // Qt's PNG and WebP readers leave EXIF orientation unapplied.
    return ExifOrientation::applied(image, ExifOrientation::ofContainer(file));
}

}  // namespace

QImage ImageFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw AppError::cannotOpen();
    const QByteArray head = file.read(64);
    file.close();

    QImage image =
        HeifReader::isHeif(head) ? HeifReader::read(path, qint64(maxDecodeMB) * 1024 * 1024) : readWithQt(path);
    if (image.isNull()) throw AppError::cannotOpen();
    // The reader already owns its pixels; a detach makes sure no decoder
    // buffer is shared with the result.
    image.detach();
    if (!image.colorSpace().isValid()) image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

void ImageFile::writePNG(const QImage& image, const QString& path, std::optional<double> dpi, Compression compression) {
    QImage srgb = Bitmap::toSrgb(image);
    if (srgb.isNull()) throw AppError::cannotSave();
    if (dpi) {
        if (!(std::isfinite(*dpi) && *dpi > 0)) throw AppError::cannotSave();
        const int dotsPerMeter = int(std::lround(*dpi / 0.0254));
        srgb.setDotsPerMeterX(dotsPerMeter);
        srgb.setDotsPerMeterY(dotsPerMeter);
    }

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // Qt maps quality 85 to zlib level 1.
        if (compression == Compression::fast) writer.setQuality(85);
        if (!writer.write(srgb)) throw AppError::cannotSave();
    }
    // Qt always stores a resolution; a PNG without one must not claim any.
    if (!dpi) png = withoutPngChunk(png, "pHYs");

    // Written beside the destination and renamed into place, so a failure
    // leaves no partial file.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.commit()) throw AppError::cannotSave();
}

}  // namespace velmora
