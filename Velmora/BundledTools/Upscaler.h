#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

namespace velmora {

// Client of the AI upscalers in the bundle's bin folder, which enlarge a PNG
// four times with the model realesrgan-x4plus from bin/models and share one
// command line: realesrgan-ncnn-vulkan on a GPU, velmora-upscale (ours, on
// the CPU) elsewhere; on a CPU Vulkan driver the former is many times slower.
class Upscaler {
public:
    using Progress = std::function<void(double fraction)>;

    enum class Engine { vulkan, cpu };

    // VELMORA_UPSCALER=ncnn or =cpu forces an engine; otherwise the Vulkan
    // upscaler runs when a hardware Vulkan device exists. `hardwareVulkan`
    // is asked only when needed.
    static Engine chooseEngine(const QByteArray& forced, const std::function<bool()>& hardwareVulkan);
    static QString executableName(Engine engine);

    // Errors: AppError::toolMissing("Real-ESRGAN") without a bin folder; the
    // runner's errors for the chosen executable unchanged; and
    // AppError::toolFailed("Real-ESRGAN") when it succeeded but wrote no whole
    // PNG four times the input's size.
    // `progress` (0...1) is called on the runner's thread.
    static void upscale(const QString& input, const QString& output, const Progress& progress = {},
                        std::stop_token stop = {});

    static QStringList arguments(const QString& input, const QString& output, const QString& binDir);

    // "45.67%" -> 0.4567: a line ending in a per-cent sign, the rest a number
    // once spaces and tabs around it are trimmed.
    static std::optional<double> progressFraction(const QString& line);
};

}  // namespace velmora
