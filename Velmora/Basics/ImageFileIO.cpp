// Reading pictures and writing PNG.
#include "Velmora/Basics/ImageFile.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/CmykFile.h"
#include "Velmora/Basics/CutShort.h"
#include "Velmora/Basics/ExifOrientation.h"
#include "Velmora/Basics/HeifReader.h"
#include "Velmora/Basics/JpegReader.h"
#include "Velmora/Basics/WorkFolder.h"
#include "Velmora/platform/Bitmap.h"
#include "Velmora/platform/PngReader.h"
#include "Velmora/platform/PngWriter.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <cmath>
#include <mutex>

namespace velmora {

namespace {

// Decoded pictures larger than this are refused rather than risking the
// memory of the whole application (about 268 megapixels of RGBA).
constexpr int maxDecodeMB = 1024;
constexpr qint64 maxDecodeBytes = qint64(maxDecodeMB) * 1024 * 1024;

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

// The common PNG through the fast reader; a null image for any other file.
QImage readPngFast(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxDecodeBytes) return {};
    const QImage image = PngReader::read(file.readAll(), maxDecodeBytes);
    if (image.isNull()) return image;
    return ExifOrientation::applied(image, ExifOrientation::ofContainer(file));
}

QImage readJpeg(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxDecodeBytes) return {};
    return JpegReader::read(file.readAll(), maxDecodeBytes);
}

std::mutex cmykRendererLock;
ImageFile::CmykRenderer& cmykRenderer() {
    static ImageFile::CmykRenderer renderer;
    return renderer;
}

// The renderer's PNG read back, turned upright as the source file says.
QImage readCmyk(const QString& path, QFile& source) {
    ImageFile::CmykRenderer render;
    {
        std::lock_guard guard(cmykRendererLock);
        render = cmykRenderer();
    }
    if (!render) throw AppError::cannotOpen();
    const int orientation = ExifOrientation::ofContainer(source);
    source.close();
    const WorkFolder folder;
    const QString png = folder.filePath(QStringLiteral("srgb.png"));
    render(path, png);
    QImage image = readPngFast(png);
    if (image.isNull()) image = readWithQt(png);
    if (image.isNull()) throw AppError::cannotOpen();
    return ExifOrientation::applied(image, orientation);
}

}  // namespace

void ImageFile::setCmykRenderer(CmykRenderer renderer) {
    std::lock_guard guard(cmykRendererLock);
    cmykRenderer() = std::move(renderer);
}

QImage ImageFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw AppError::cannotOpen();
    const QByteArray head = file.read(64);

    if (CutShort::isCutShort(file)) throw AppError::cannotOpen();

    QImage image;
    if (CmykFile::isCmyk(file)) {
        image = readCmyk(path, file);
    } else if (HeifReader::isHeif(head)) {
        image = HeifReader::read(path, maxDecodeBytes);
    } else {
        if (JpegReader::isJpeg(head)) {
            // Ours decides alone: a damaged JPEG is not handed to a reader
            // that would fill it in.
            image = readJpeg(path);
        } else {
            if (head.startsWith("\x89PNG\r\n\x1a\n")) image = readPngFast(path);
            if (image.isNull()) image = readWithQt(path);
        }
    }
    if (image.isNull()) throw AppError::cannotOpen();
    // The reader already owns its pixels; a detach makes sure no decoder
    // buffer is shared with the result.
    image.detach();
    if (!image.colorSpace().isValid()) image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

void ImageFile::writePNG(const QImage& image, const QString& path, std::optional<double> dpi, Compression compression) {
    if (dpi && !(std::isfinite(*dpi) && *dpi > 0)) throw AppError::cannotSave();
    const QImage srgb = Bitmap::toSrgb(image);
    if (srgb.isNull()) throw AppError::cannotSave();

    PngWriter::Settings settings;
    settings.dpi = dpi;
    settings.iccProfile = QColorSpace(QColorSpace::SRgb).iccProfile();
    QImage rows;
    if (compression == Compression::fast) {
        // A working file only a tool reads right away: stored, unfiltered,
        // and without the alpha channel when every pixel is opaque. Opaque
        // premultiplied pixels are straight ones, so the picture's own rows
        // are written, their fourth byte left out.
        settings.level = 0;
        settings.filtered = false;
        if (Bitmap::isOpaque(srgb))
            rows = QImage(srgb.constBits(), srgb.width(), srgb.height(), srgb.bytesPerLine(), QImage::Format_RGBX8888);
        else
            rows = srgb.convertToFormat(QImage::Format_RGBA8888);
    } else {
        rows = srgb.convertToFormat(QImage::Format_RGBA8888);
    }
    if (rows.isNull()) throw AppError::cannotSave();

    if (compression == Compression::fast) {
        // Written in place and not synced to the disk: the tool reads it
        // from the cache, and a failure removes it.
        QFile out(path);
        const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             PngWriter::write(rows, out, settings) && out.flush();
        out.close();
        if (!written || out.error() != QFileDevice::NoError) {
            QFile::remove(path);
            throw AppError::cannotSave();
        }
        return;
    }
    // Written beside the destination and renamed into place, so a failure
    // leaves no partial file.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !PngWriter::write(rows, out, settings) || !out.commit())
        throw AppError::cannotSave();
}

}  // namespace velmora
