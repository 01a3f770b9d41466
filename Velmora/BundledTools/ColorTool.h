#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

namespace velmora {

// The application's side of velink's command line: builds its argument
// lists, runs it through BundledTool and turns its error line into the
// message the user sees.
//
// Errors: AppError::toolMessage(velink's message) when velink failed with an
// "오류:" line, AppError::toolFailed("색 변환") when it failed without one or
// when it ended well but what it wrote is not what was asked for;
// toolMissing, PlatformError and Cancelled pass through from the runner.
// Paths are taken as file locations and passed to velink in absolute form.
class ColorTool {
public:
    struct Proof {
        QImage image;                // the picture as it will print
        std::optional<QImage> mask;  // out-of-gamut pixels, when velink wrote it
        double percent = 0;          // share of out-of-gamut pixels, in per cent
    };

    // Soft proof of the RGB(A) PNG at `input`; velink writes proof.png and
    // mask.png beside the input. A proof that cannot be read throws
    // AppError::cannotOpen, one of another size than the input
    // toolFailed("색 변환"); a mask that cannot be read or does not fit only
    // means no mask.
    static Proof proof(const QString& input, const std::optional<QString>& profile, std::stop_token stop = {});

    // Converts the PNG at `input` to the CMYK TIFF or JPEG at `output` with
    // `dpi` (truncated toward zero) as its resolution. Returns only when the
    // output is a whole CMYK file of that kind and of the input's size (read
    // from the headers, nothing decoded).
    static void cmyk(const QString& input, const QString& output, double dpi, const std::optional<QString>& profile,
                     std::stop_token stop = {});

    // Renders the picture at `input` (any kind velink reads; CMYK through its
    // profile) to the sRGB PNG at `output`. A picture velink cannot read or
    // decode throws AppError::cannotOpen; other failures as above.
    // ImageFile::load opens CMYK pictures through it in every program that
    // has this client.
    static void srgb(const QString& input, const QString& output, std::stop_token stop = {});

    // The rows in each strip of the CMYK TIFF velink writes `width` pixels
    // wide: about a megabyte of samples.
    static int tiffRowsPerStrip(int width);

    // Returns normally when velink accepts `file` as a CMYK output profile.
    static void checkProfile(const QString& file, std::stop_token stop = {});

    static QStringList proofArguments(const QString& input, const std::optional<QString>& profile);
    static QStringList cmykArguments(const QString& input, const QString& output, double dpi,
                                     const std::optional<QString>& profile);
    static QStringList checkProfileArguments(const QString& file);
    static QStringList srgbArguments(const QString& input, const QString& output);

    // The percentage velink reported: the last value that reads as a number
    // after "gamut_out_percent=" in any line; 0 when there is none.
    static double gamutPercent(const QStringList& outputLines);

private:
    static QStringList run(const QStringList& args, std::stop_token stop);
};

}  // namespace velmora
