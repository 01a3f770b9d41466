/*
 * Runs the subject model as a separate program. The picture is flattened onto white, squeezed to
 * the model's square side and written as a PNG into a temporary directory. The program is then
 * started with the model, input and output paths, and its 16-bit greyscale PNG is read back as a
 * float probability map. The program and the weights are both checked before any file is written,
 * and the first error line the program prints becomes the message when it fails.
 */
#include "Velmora/BackgroundRemover/SubjectModel.h"

#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include "Velmora/Basics/AppError.h"
#include "Velmora/BackgroundRemover/Texts.h"
#include "Velmora/BundledTools/BundledTool.h"
#include "Velmora/platform/Bundle.h"
#include "Velmora/platform/Cancellation.h"
#include "Velmora/platform/PngWriter.h"

namespace velmora {

namespace SubjectModel {

namespace {

const QString kProgram = QStringLiteral("velmora-subject");
// The weights file name carries the side, so each Detail value needs its own file in bin/models.
QString modelFile(int side) { return QStringLiteral("isnet-general-%1.onnx").arg(side); }

// The picture as the model sees it: opaque RGB on white, `side` square.
QImage modelInput(const cv::Mat& rgba, int side) {
    cv::Mat small;
    // INTER_AREA averages when shrinking; width and height are scaled separately, so the aspect
    // ratio is not kept.
    cv::resize(rgba, small, {side, side}, 0, 0, cv::INTER_AREA);
    QImage rgb(small.cols, small.rows, QImage::Format_RGB888);
    for (int y = 0; y < small.rows; ++y) {
        const cv::Vec4b* s = small.ptr<cv::Vec4b>(y);
        uchar* d = rgb.scanLine(y);
        for (int x = 0; x < small.cols; ++x) {
            const int a = s[x][3];
            // Blends each channel over white with rounding: for a black pixel at alpha 128, (0 +
            // 255·127 + 127) / 255 = 127, a mid grey; alpha 255 keeps the colour and alpha 0 gives
            // 255.
            for (int c = 0; c < 3; ++c) d[3 * x + c] = uchar((s[x][c] * a + 255 * (255 - a) + 127) / 255);
        }
    }
    return rgb;
}

// Files go through Qt and libpng rather than OpenCV's image codecs, whose
// library drags some hundred more libraries into every start of the app.
void writeInput(const QImage& picture, const QString& path) {
    PngWriter::Settings settings;
    // Fastest compression without row filters: the file only has to last until the program has
    // read it.
    settings.level = 1;
    settings.filtered = false;
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves no half-written
    // input; any failure is reported as cannotSave.
    if (!file.open(QIODevice::WriteOnly) || !PngWriter::write(picture, file, settings) || !file.commit())
        throw AppError::cannotSave();
}

// The model's 16-bit probabilities, or an empty matrix when the file is not
// such a picture.
cv::Mat readProbability(const QString& path, int side) {
    const QImage mask(path);
    // An unreadable file gives a null image, whose format fails this check just as an 8-bit or
    // wrongly sized picture does.
    if (mask.format() != QImage::Format_Grayscale16 || mask.width() != side || mask.height() != side) return {};
    cv::Mat probability(side, side, CV_32F);
    for (int y = 0; y < side; ++y) {
        const auto* s = reinterpret_cast<const quint16*>(mask.constScanLine(y));
        float* d = probability.ptr<float>(y);
        // Full scale 65535 maps to 1.0 and 0 maps to 0.0.
        for (int x = 0; x < side; ++x) d[x] = float(s[x]) / 65535.0f;
    }
    return probability;
}

QString errorMessage(const QString& line) {
    // Empty for lines without the prefix, and also when nothing but spaces follows it.
    return line.startsWith(RemoverTexts::errorLinePrefix) ? line.mid(RemoverTexts::errorLinePrefix.size()).trimmed()
                                                          : QString();
}

}  // namespace

cv::Mat subjectProbability(const cv::Mat& rgba, Detail detail, std::stop_token stop) {
    CV_Assert(rgba.type() == CV_8UC4 && !rgba.empty());
    // The enum's value is the side in pixels, 512 or 1024.
    const int side = int(detail);
    if (!BundledTool::executablePath(kProgram)) throw AppError::toolMissing(kProgram);
    const std::optional<QString> model = Bundle::resourceFile(QStringLiteral("bin/models"), modelFile(side));
    if (!model) throw AppError::toolMessage(RemoverTexts::modelMissing);
    // Cancellation is checked once here, before any file is written; the tool run gets the token
    // as well.
    throwIfCancelled(stop);

    QTemporaryDir work;
    if (!work.isValid()) throw AppError::cannotSave();
    const QString input = work.filePath(QStringLiteral("picture.png"));
    const QString output = work.filePath(QStringLiteral("subject.png"));
    writeInput(modelInput(rgba, side), input);

    QString reason;
    // Keeps only the first non-empty reason; later lines cannot replace it.
    const auto onLine = [&reason](const QString& line) {
        if (reason.isEmpty()) reason = errorMessage(line);
    };
    try {
        BundledTool::run(kProgram, {*model, input, output}, onLine, {}, stop);
    } catch (const AppError& e) {
        // Cancellation takes precedence over whatever failure the interrupted run reported.
        throwIfCancelled(stop);
        // Only a plain tool failure is replaced by the program's own reason; every other kind
        // passes through unchanged.
        if (e.kind() == AppError::Kind::toolFailed && !reason.isEmpty()) throw AppError::toolMessage(reason);
        throw;
    }

    // A run that ends without error but leaves no output file, or a file that is not a 16-bit
    // greyscale square of the side, counts as a tool failure.
    if (!QFileInfo(output).isFile()) throw AppError::toolFailed(kProgram);
    cv::Mat probability = readProbability(output, side);
    if (probability.empty()) throw AppError::toolFailed(kProgram);
    return probability;
}

}  // namespace SubjectModel

}  // namespace velmora
