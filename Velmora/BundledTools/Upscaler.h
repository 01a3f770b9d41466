#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

namespace velmora {

// Client of the AI upscaler realesrgan-ncnn-vulkan in the bundle's bin folder,
// which enlarges a PNG four times with the model realesrgan-x4plus from
// bin/models.
class Upscaler {
public:
    using Progress = std::function<void(double fraction)>;

    // Errors: AppError::toolMissing("Real-ESRGAN") without a bin folder; the
    // runner's errors for "realesrgan-ncnn-vulkan" unchanged; and
    // AppError::toolFailed("Real-ESRGAN") when it succeeded but wrote no file.
    // `progress` (0...1) is called on the runner's thread.
    static void upscale(const QString& input, const QString& output,
                        const Progress& progress = {}, std::stop_token stop = {});

    static QStringList arguments(const QString& input, const QString& output, const QString& binDir);

    // "45.67%" -> 0.4567: a line ending in a per-cent sign, the rest a number
    // once spaces and tabs around it are trimmed.
    static std::optional<double> progressFraction(const QString& line);
};

} // namespace velmora
