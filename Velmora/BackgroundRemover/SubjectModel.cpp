#include "Velmora/BackgroundRemover/SubjectModel.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Velmora/Basics/AppError.h"
#include "Velmora/BackgroundRemover/Texts.h"
#include "Velmora/BundledTools/BundledTool.h"
#include "Velmora/platform/Bundle.h"
#include "Velmora/platform/Cancellation.h"

namespace velmora {

namespace SubjectModel {

namespace {

const QString kProgram = QStringLiteral("velmora-subject");
const QString kModel = QStringLiteral("isnet-general-512.onnx");

// The picture as the model sees it: opaque BGR on white, kSide square.
cv::Mat modelInput(const cv::Mat& rgba) {
    cv::Mat small;
    cv::resize(rgba, small, {kSide, kSide}, 0, 0, cv::INTER_AREA);
    cv::Mat bgr(small.size(), CV_8UC3);
    for (int y = 0; y < small.rows; ++y) {
        const cv::Vec4b* s = small.ptr<cv::Vec4b>(y);
        cv::Vec3b* d = bgr.ptr<cv::Vec3b>(y);
        for (int x = 0; x < small.cols; ++x) {
            const int a = s[x][3];
            for (int c = 0; c < 3; ++c) d[x][2 - c] = uchar((s[x][c] * a + 255 * (255 - a) + 127) / 255);
        }
    }
    return bgr;
}

QString errorMessage(const QString& line) {
    return line.startsWith(RemoverTexts::errorLinePrefix) ? line.mid(RemoverTexts::errorLinePrefix.size()).trimmed()
                                                          : QString();
}

}  // namespace

cv::Mat subjectProbability(const cv::Mat& rgba, std::stop_token stop) {
    CV_Assert(rgba.type() == CV_8UC4 && !rgba.empty());
    if (!BundledTool::executablePath(kProgram)) throw AppError::toolMissing(kProgram);
    const std::optional<QString> model = Bundle::resourceFile(QStringLiteral("bin/models"), kModel);
    if (!model) throw AppError::toolMessage(RemoverTexts::modelMissing);
    throwIfCancelled(stop);

    QTemporaryDir work;
    if (!work.isValid()) throw AppError::cannotSave();
    const QString input = work.filePath(QStringLiteral("picture.png"));
    const QString output = work.filePath(QStringLiteral("subject.png"));
    if (!cv::imwrite(QFile::encodeName(input).toStdString(), modelInput(rgba))) throw AppError::cannotSave();

    QString reason;
    const auto onLine = [&reason](const QString& line) {
        if (reason.isEmpty()) reason = errorMessage(line);
    };
    try {
        BundledTool::run(kProgram, {*model, input, output}, onLine, {}, stop);
    } catch (const AppError& e) {
        throwIfCancelled(stop);
        if (e.kind() == AppError::Kind::toolFailed && !reason.isEmpty()) throw AppError::toolMessage(reason);
        throw;
    }

    if (!QFileInfo(output).isFile()) throw AppError::toolFailed(kProgram);
    const cv::Mat mask = cv::imread(QFile::encodeName(output).toStdString(), cv::IMREAD_UNCHANGED);
    if (mask.type() != CV_16UC1 || mask.rows != kSide || mask.cols != kSide) throw AppError::toolFailed(kProgram);
    cv::Mat probability;
    mask.convertTo(probability, CV_32F, 1.0 / 65535.0);
    return probability;
}

}  // namespace SubjectModel

}  // namespace velmora
