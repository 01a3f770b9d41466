#pragma once

#include "Velmora/Basics/Options.h"

#include <QString>
#include <QStringList>

#include <stop_token>

namespace velmora {

// Client of the SVG tracer vtracer in the bundle's bin folder.
class Vectorizer {
public:
    // Errors: the runner's errors for "vtracer" unchanged, and
    // AppError::toolFailed("VTracer") when it succeeded but wrote no whole
    // SVG document.
    static void vectorize(const QString& input, const QString& output, VectorColor color, VectorDetail detail,
                          std::stop_token stop = {});

    static QStringList arguments(const QString& input, const QString& output, VectorColor color, VectorDetail detail);

    // Number of "<path" occurrences in the SVG file; 0 when it cannot be read
    // or is not UTF-8.
    static int pathCount(const QString& svgFile);
};

}  // namespace velmora
