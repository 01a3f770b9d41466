#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace velmora {

struct TextBlock;

// File operations on images used by every job: loading with orientation
// applied, writing PNG, naming results so nothing is overwritten, temporary
// folders, and text drawn into a finished picture.
//
// Failures are thrown: AppError::cannotOpen for reading, AppError::cannotSave
// for writing, PlatformError for folder creation.
class ImageFile {
public:
    // The picture of a file, upright (orientation applied), at full size, with
    // pixels independent of the file. Reads PNG, JPEG, HEIC/HEIF, AVIF, WebP,
    // TIFF, GIF (first frame) and BMP. The picture keeps the file's colour
    // space (QImage::colorSpace); drawing it through Bitmap converts it.
    // A CMYK JPEG or TIFF is rendered to sRGB by the CMYK renderer in a
    // private work folder. A damaged file (cut short, corrupt data) is
    // AppError::cannotOpen like an unreadable one; the renderer's own errors
    // pass through.
    static QImage load(const QString& path);

    // Renders the picture file `input` (CMYK ink amounts) to the sRGB PNG
    // `output` through its colour profile, or throws. The layer above, which
    // runs the colour tool, installs it; without one a CMYK picture cannot be
    // opened (cannotOpen), rather than shown in made-up colours.
    using CmykRenderer = std::function<void(const QString& input, const QString& output)>;
    static void setCmykRenderer(CmykRenderer renderer);

    // How hard a PNG is compressed: results as usual; working files that
    // only a tool reads right away are stored uncompressed, and as RGB when
    // every pixel is opaque.
    enum class Compression { standard, fast };

    // Writes the picture as an 8-bit RGBA PNG in sRGB (RGB for an opaque
    // working file), whole or not at all.
    // With a resolution it carries a pHYs chunk; without, none.
    static void writePNG(const QImage& image, const QString& path, std::optional<double> dpi = std::nullopt,
                         Compression compression = Compression::standard);

    // The folder a source's results go to: the source's own, or Downloads
    // when that folder is temporary or not writable, or the override folder.
    static QString resultFolder(const QString& source);

    // Path of a new result for a source: in the source's folder, or in
    // Downloads when that folder is temporary or not writable, or in the
    // override folder. Name = source name without its last extension +
    // suffix, then " 2", " 3", … until neither the file nor any companion
    // (same name, other extension) exists. The name is fitted to the file
    // system as ResultFiles does, which also places results.
    static QString outputURL(const QString& source, const QString& suffix, const QString& ext,
                             const QStringList& companions = {});

    // True when the path lies in a temporary or cache folder.
    static bool isTemporary(const QString& path);

    // A new, empty, private folder <temp>/Velmora/<uuid>. The caller removes
    // it when its step ends.
    static QString makeTempDir();

    // The user's Downloads folder, created when missing.
    static QString downloadsDir();

    // A copy of the picture with the text blocks drawn at pixel scale;
    // trimHeightUnits is the trim height in pixels.
    static QImage addingText(const QImage& image, const QList<TextBlock>& layers, double trimHeightUnits);
    // The same drawn into the picture itself, which is first brought into
    // the application's form (copied only when its pixels are shared).
    static void drawText(QImage& image, const QList<TextBlock>& layers, double trimHeightUnits);

    // Every result goes into this folder when set (diagnostic runs only).
    static std::optional<QString> outputDirectoryOverride();
    static void setOutputDirectoryOverride(const std::optional<QString>& folder);
};

}  // namespace velmora
