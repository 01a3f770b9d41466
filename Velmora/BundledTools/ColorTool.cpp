#include "Velmora/BundledTools/ColorTool.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/BundledTools/BundledTool.h"
#include "Velmora/BundledTools/DecimalText.h"
#include "Velmora/BundledTools/Texts.h"
#include "Velmora/platform/SystemErrorText.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace velmora {

namespace {

// velink runs in the bin folder, so a relative path would point there.
QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

QString besideInput(const QString& input, const QString& fileName) {
    return QDir(QFileInfo(absolute(input)).path()).filePath(fileName);
}

// Lines from the runner's callbacks; both streams may append at once.
class Lines {
public:
    void append(const QString& line) {
        std::lock_guard guard(lock_);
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
    Lines errors;
    try {
        BundledTool::run(
            QStringLiteral("velink"), args, [&errors](const QString& l) { errors.append(l); },
            [&output](const QString& l) { output.append(l); }, stop);
    } catch (const AppError& error) {
        if (error.kind() != AppError::Kind::toolFailed) throw;
        const QStringList lines = errors.items();
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            if (it->startsWith(BridgeTexts::errorLinePrefix())) {
                QString message = *it;
                message.remove(BridgeTexts::errorMessagePrefix());
                throw AppError::toolMessage(withSystemTextInKorean(message));
            }
        }
        throw AppError::toolFailed(BridgeTexts::colourConversion());
    }
    return output.items();
}

ColorTool::Proof ColorTool::proof(const QString& input, const std::optional<QString>& profile, std::stop_token stop) {
    const QStringList lines = run(proofArguments(input, profile), stop);
    Proof result;
    result.percent = gamutPercent(lines);
    result.image = ImageFile::load(besideInput(input, QStringLiteral("proof.png")));
    try {
        result.mask = ImageFile::load(besideInput(input, QStringLiteral("mask.png")));
    } catch (const std::exception&) {
        result.mask = std::nullopt;
    }
    return result;
}

void ColorTool::cmyk(const QString& input, const QString& output, double dpi, const std::optional<QString>& profile,
                     std::stop_token stop) {
    run(cmykArguments(input, output, dpi, profile), stop);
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
