/*
 * Runs the bundled vtracer to turn a raster picture into an SVG and inspects the result. vectorize
 * builds the command line from the colour mode and the three tracing numbers of the detail level,
 * runs the tool, then parses the output as XML to confirm that it is a complete document with an
 * svg root. pathCount counts path elements in such a file by plain text search.
 */
#include "Velmora/BundledTools/Vectorizer.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/BundledTools/BundledTool.h"
#include "Velmora/BundledTools/Texts.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace velmora {

namespace {

struct TracingParameters {
    int colorPrecision;
    int filterSpeckle;
    int gradientStep;
};

// Simple uses the fewest colour-precision bits and the largest speckle filter and gradient step,
// and fine does the reverse; for example, fine passes 7, 2 and 10.
TracingParameters parametersFor(VectorDetail detail) {
    switch (detail) {
        case VectorDetail::simple: return {4, 12, 40};
        case VectorDetail::normal: return {6, 6, 20};
        case VectorDetail::fine: return {7, 2, 10};
    }
    // This is reached only for a value outside the enum, and it gives the same numbers as normal.
    return {6, 6, 20};
}

// A whole XML document whose root is an svg element: a tracer cut short or
// writing something else fails this without the file being drawn.
bool isSvgDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QXmlStreamReader xml(&file);
    bool root = false;
    while (!xml.atEnd()) {
        // Only the first start element is checked, and later ones are read just so that a syntax
        // error anywhere in the file still fails the document.
        if (xml.readNext() == QXmlStreamReader::StartElement && !root) {
            if (xml.name() != QStringLiteral("svg")) return false;
            root = true;
        }
    }
    return root && !xml.hasError();
}

}  // namespace

QStringList Vectorizer::arguments(const QString& input, const QString& output, VectorColor color, VectorDetail detail) {
    const TracingParameters p = parametersFor(detail);
    // The tracer runs in the bin folder, so relative paths would point there.
    return {QStringLiteral("-i"),
            QFileInfo(input).absoluteFilePath(),
            QStringLiteral("-o"),
            QFileInfo(output).absoluteFilePath(),
            QStringLiteral("--mode"),
            QStringLiteral("spline"),
            QStringLiteral("--colormode"),
            color == VectorColor::bw ? QStringLiteral("bw") : QStringLiteral("color"),
            QStringLiteral("--color_precision"),
            QString::number(p.colorPrecision),
            QStringLiteral("--filter_speckle"),
            QString::number(p.filterSpeckle),
            QStringLiteral("--gradient_step"),
            QString::number(p.gradientStep)};
}

void Vectorizer::vectorize(const QString& input, const QString& output, VectorColor color, VectorDetail detail,
                           std::stop_token stop) {
    BundledTool::run(QStringLiteral("vtracer"), arguments(input, output, color, detail), {}, {}, stop);
    if (!isSvgDocument(output)) throw AppError::toolFailed(BridgeTexts::tracerDisplayName());
}

int Vectorizer::pathCount(const QString& svgFile) {
    QFile file(svgFile);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return 0;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) return 0;
    // This is a plain substring count over the decoded text, with no XML parsing.
    return static_cast<int>(text.count(QStringLiteral("<path")));
}

}  // namespace velmora
