#include "Velmora/BundledTools/ColorTool.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/BundledTools/BundledTool.h"
#include "Velmora/BundledTools/DecimalText.h"
#include "Velmora/BundledTools/Texts.h"
#include "Velmora/platform/ImageHeader.h"
#include "Velmora/platform/SystemErrorText.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace velmora {

namespace {

// velink runs in the bin folder, so a relative path would point there.
QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

QString besideInput(const QString& input, const QString& fileName) {
    return QDir(QFileInfo(absolute(input)).path()).filePath(fileName);
}

// The runner's callbacks for both streams may be called at once. A child
// may print without end: only the last lines are kept, and of standard
// error only the last "오류:" line, which is all that is read of it.
class Lines {
public:
    static constexpr qsizetype kept = 64;

    void append(const QString& line) {
        std::lock_guard guard(lock_);
        if (items_.size() == kept) items_.removeFirst();
        items_.append(line);
    }
    QStringList items() const {
        std::lock_guard guard(lock_);
        return items_;
    }

private:
    mutable std::mutex lock_;
    QStringList items_;
};

class LastErrorLine {
public:
    void offer(const QString& line) {
        if (!line.startsWith(BridgeTexts::errorLinePrefix())) return;
        std::lock_guard guard(lock_);
        line_ = line;
    }
    std::optional<QString> line() const {
        std::lock_guard guard(lock_);
        return line_;
    }

private:
    mutable std::mutex lock_;
    std::optional<QString> line_;
};

bool sameSize(const ImageHeader& a, const std::optional<ImageHeader>& b) {
    return b && a.width == b->width && a.height == b->height;
}

// What velink's cmyk writes: a CMYK TIFF, or a CMYK JPEG for a .jpg or
// .jpeg output, of 8-bit inks, as large as its input. Anything else at the
// output (nothing, a cut-off file, another picture) is no conversion.
bool isConversionOf(const QString& output, const QString& input) {
    const std::optional<ImageHeader> written = ImageHeader::read(output);
    if (!written) return false;
    const QString suffix = QFileInfo(output).suffix().toLower();
    const bool jpeg = suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg");
    const ImageHeader::Format format = jpeg ? ImageHeader::Format::jpeg : ImageHeader::Format::tiff;
    if (written->format != format || !written->cmyk || written->channels != 4 || written->bitsPerSample != 8)
        return false;
    // An input that cannot be read here has no size to hold the output to.
    const std::optional<ImageHeader> source = ImageHeader::read(input);
    return !source || sameSize(*written, source);
}

// An 8-bit RGB or RGBA PNG as large as the input, as velink's proof writes.
bool isPictureFor(const QString& file, const std::optional<ImageHeader>& input) {
    const std::optional<ImageHeader> written = ImageHeader::read(file);
    if (!written || written->format != ImageHeader::Format::png || written->bitsPerSample != 8 ||
        (written->channels != 3 && written->channels != 4))
        return false;
    return !input || sameSize(*written, input);
}

QString dpiText(double dpi) {
    // Truncating a value outside long long's range is undefined; no print
    // resolution is anywhere near that, so such a value is passed as 0.
    if (!std::isfinite(dpi) || std::fabs(dpi) >= 1e15) return QStringLiteral("0");
    return QString::number(static_cast<long long>(std::trunc(dpi)));
}

}  // namespace

QStringList ColorTool::proofArguments(const QString& input, const std::optional<QString>& profile) {
    QStringList args = {QStringLiteral("proof"), absolute(input), besideInput(input, QStringLiteral("proof.png")),
                        QStringLiteral("--mask"), besideInput(input, QStringLiteral("mask.png"))};
    if (profile) args << QStringLiteral("--profile") << absolute(*profile);
    return args;
}

QStringList ColorTool::cmykArguments(const QString& input, const QString& output, double dpi,
                                     const std::optional<QString>& profile) {
    QStringList args = {QStringLiteral("cmyk"), absolute(input), absolute(output), QStringLiteral("--dpi"),
                        dpiText(dpi)};
    if (profile) args << QStringLiteral("--profile") << absolute(*profile);
    return args;
}

QStringList ColorTool::checkProfileArguments(const QString& file) {
    return {QStringLiteral("check-profile"), absolute(file)};
}

QStringList ColorTool::srgbArguments(const QString& input, const QString& output) {
    return {QStringLiteral("srgb"), absolute(input), absolute(output)};
}

double ColorTool::gamutPercent(const QStringList& outputLines) {
    const QString marker = QStringLiteral("gamut_out_percent=");
    double percent = 0;
    for (const QString& line : outputLines) {
        const qsizetype at = line.lastIndexOf(marker);
        const QString tail = at < 0 ? line : line.mid(at + marker.size());
        if (const std::optional<double> value = parseDecimal(tail)) percent = *value;
    }
    return percent;
}

QStringList ColorTool::run(const QStringList& args, std::stop_token stop) {
    Lines output;
    LastErrorLine error;
    try {
        BundledTool::run(
            QStringLiteral("velink"), args, [&error](const QString& l) { error.offer(l); },
            [&output](const QString& l) { output.append(l); }, stop);
    } catch (const AppError& failure) {
        if (failure.kind() != AppError::Kind::toolFailed) throw;
        if (std::optional<QString> message = error.line()) {
            message->remove(BridgeTexts::errorMessagePrefix());
            throw AppError::toolMessage(withSystemTextInKorean(*message));
        }
        throw AppError::toolFailed(BridgeTexts::colourConversion());
    }
    return output.items();
}

ColorTool::Proof ColorTool::proof(const QString& input, const std::optional<QString>& profile, std::stop_token stop) {
    const QStringList lines = run(proofArguments(input, profile), stop);
    const QString proofFile = besideInput(input, QStringLiteral("proof.png"));
    const QString maskFile = besideInput(input, QStringLiteral("mask.png"));
    const std::optional<ImageHeader> source = ImageHeader::read(input);
    // A proof that cannot be read at all is the loader's failure; one that
    // reads but is not the input's picture is velink's.
    if (ImageHeader::read(proofFile) && !isPictureFor(proofFile, source))
        throw AppError::toolFailed(BridgeTexts::colourConversion());
    Proof result;
    result.percent = gamutPercent(lines);
    result.image = ImageFile::load(proofFile);
    if (!isPictureFor(maskFile, source)) return result;
    try {
        result.mask = ImageFile::load(maskFile);
    } catch (const std::exception&) {
        result.mask = std::nullopt;
    }
    return result;
}

void ColorTool::cmyk(const QString& input, const QString& output, double dpi, const std::optional<QString>& profile,
                     std::stop_token stop) {
    run(cmykArguments(input, output, dpi, profile), stop);
    if (!isConversionOf(absolute(output), absolute(input))) throw AppError::toolFailed(BridgeTexts::colourConversion());
}

void ColorTool::checkProfile(const QString& file, std::stop_token stop) { run(checkProfileArguments(file), stop); }

void ColorTool::srgb(const QString& input, const QString& output, std::stop_token stop) {
    try {
        run(srgbArguments(input, output), stop);
    } catch (const AppError& error) {
        const bool pictureAtFault = error.kind() == AppError::Kind::toolMessage &&
                                    (error.description().startsWith(BridgeTexts::unreadableInputPrefix()) ||
                                     error.description().startsWith(BridgeTexts::undecodableInputPrefix()));
        if (pictureAtFault) throw AppError::cannotOpen();
        throw;
    }
}

namespace {

// The image files' layer lies below this one and cannot run velink itself;
// it is handed the way to, once, whenever this client is part of a program.
[[maybe_unused]] const bool cmykRendererInstalled = [] {
    ImageFile::setCmykRenderer([](const QString& input, const QString& output) { ColorTool::srgb(input, output); });
    return true;
}();

}  // namespace

int ColorTool::tiffRowsPerStrip(int width) {
    if (width <= 0) return 1;
    const qint64 rowBytes = qint64(width) * 4;
    return int(std::max<qint64>(1, (1'000'000 + rowBytes - 1) / rowBytes));
}

}  // namespace velmora
