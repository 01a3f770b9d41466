/*
 * Runs one of the two bundled upscalers on a PNG and checks what it wrote. upscale finds the bin
 * folder, picks the engine from an environment variable or the Vulkan device query, builds the
 * shared command line and hands the lines from both output streams to progressFraction, whose
 * values reach the caller's callback. After the runner returns, the output's header must show a
 * PNG exactly four times the input's width and height, or the run counts as failed.
 */
#include "Velmora/BundledTools/Upscaler.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/BundledTools/BundledTool.h"
#include "Velmora/BundledTools/DecimalText.h"
#include "Velmora/BundledTools/Texts.h"
#include "Velmora/BundledTools/VulkanDevices.h"
#include "Velmora/platform/Bundle.h"
#include "Velmora/platform/ImageHeader.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

// Only spaces and tabs are trimmed, because parseDecimal refuses any surrounding blank; other
// whitespace still makes the line no number.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.mid(first, last - first);
}

// A whole PNG four times as wide and high as the input, read from the
// headers only; an input that cannot be read here has no size to check.
bool isFourfold(const QString& output, const QString& input) {
    const std::optional<ImageHeader> written = ImageHeader::read(output);
    if (!written || written->format != ImageHeader::Format::png) return false;
    const std::optional<ImageHeader> source = ImageHeader::read(input);
    // Sizes are widened to 64 bits before multiplying so that a very large input cannot overflow;
    // for example, a 1000×750 input needs a 4000×3000 output.
    return !source || (qint64(written->width) == 4 * qint64(source->width) &&
                       qint64(written->height) == 4 * qint64(source->height));
}

}  // namespace

Upscaler::Engine Upscaler::chooseEngine(const QByteArray& forced, const std::function<bool()>& hardwareVulkan) {
    // Only these exact lower-case values match; any other value, or an unset variable, falls
    // through to the device query.
    if (forced == "ncnn") return Engine::vulkan;
    if (forced == "cpu") return Engine::cpu;
    return hardwareVulkan() ? Engine::vulkan : Engine::cpu;
}

QString Upscaler::executableName(Engine engine) {
    return engine == Engine::vulkan ? QStringLiteral("realesrgan-ncnn-vulkan") : QStringLiteral("velmora-upscale");
}

QStringList Upscaler::arguments(const QString& input, const QString& output, const QString& binDir) {
    // The upscaler runs in the bin folder, so relative paths would point there.
    return {QStringLiteral("-i"), QFileInfo(input).absoluteFilePath(),
            QStringLiteral("-o"), QFileInfo(output).absoluteFilePath(),
            QStringLiteral("-n"), QStringLiteral("realesrgan-x4plus"),
            QStringLiteral("-s"), QStringLiteral("4"),
            QStringLiteral("-m"), QDir(binDir).filePath(QStringLiteral("models")),
            QStringLiteral("-f"), QStringLiteral("png")};
}

std::optional<double> Upscaler::progressFraction(const QString& line) {
    if (!line.endsWith(u'%')) return std::nullopt;
    // For "  45.67 %" the sign is chopped off, the spaces are trimmed and 0.4567 is returned;
    // values outside 0...100 pass through unclamped.
    const std::optional<double> percent = parseDecimal(trimSpacesAndTabs(line.chopped(1)));
    if (!percent) return std::nullopt;
    return *percent / 100.0;
}

void Upscaler::upscale(const QString& input, const QString& output, const Progress& progress, std::stop_token stop) {
    const std::optional<QString> bin = Bundle::resourceDir(QStringLiteral("bin"));
    if (!bin) throw AppError::toolMissing(BridgeTexts::upscalerDisplayName());

    // realesrgan-ncnn-vulkan prints its progress on standard error, ours on
    // standard output: listen to both.
    const auto onLine = [&progress](const QString& line) {
        if (!progress) return;
        if (const std::optional<double> fraction = progressFraction(line)) progress(*fraction);
    };
    const Engine engine = chooseEngine(qgetenv("VELMORA_UPSCALER"), &velmora::VulkanDevices::hardwarePresent);
    BundledTool::run(executableName(engine), arguments(input, output, *bin), onLine, onLine, stop);

    // The runner returned without an error, so only the written file is judged here.
    if (!isFourfold(output, input)) throw AppError::toolFailed(BridgeTexts::upscalerDisplayName());
}

}  // namespace velmora
