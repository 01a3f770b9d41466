/*
 * Decides whether scaling an image by a whole factor stays within the pixel limit, and builds the
 * line that shows the user either the resulting size or the reason it is refused.
 */
#include "Velmora/AppModel/UpscalePlan.h"

#include "Velmora/AppModel/Limits.h"
#include "Velmora/AppModel/Texts.h"

#include <climits>

UpscalePlan::UpscalePlan(qint64 width, qint64 height, int factor)
{
    // Sizes beyond 64 bits saturate instead of wrapping: they are refused.
    qint64 pixels = 0;
    // __builtin_mul_overflow returns true on overflow and still stores the wrapped product; the
    // three results are ORed so that any overflow counts.
    bool overflow = __builtin_mul_overflow(width, qint64(factor), &outputWidth);
    overflow |= __builtin_mul_overflow(height, qint64(factor), &outputHeight);
    overflow |= __builtin_mul_overflow(outputWidth, outputHeight, &pixels);
    if (overflow) {
        // Any overflow turns every positive dimension into LLONG_MAX, so the message never shows a
        // wrapped, negative size.
        outputWidth = width > 0 && factor > 0 ? LLONG_MAX : outputWidth;
        outputHeight = height > 0 && factor > 0 ? LLONG_MAX : outputHeight;
    }
    // For example, 10000×10000 at factor 2 gives 400,000,000 pixels, which is allowed only if
    // maxPixels is at least that.
    allowed = !overflow && pixels <= maxPixels;

    const QString size = QString::number(outputWidth) + QStringLiteral(" × ")
        + QString::number(outputHeight);
    if (allowed) {
        description = Texts::upscaleResultPrefix + size + QStringLiteral("px");
        return;
    }
    description = QString::number(factor) + Texts::upscaleTooBigMiddle + size + Texts::upscaleTooBigEnd;
    // The int casts need both source sides to fit in an int; larger sources get no print
    // suggestion.
    if (width <= INT_MAX && height <= INT_MAX) {
        if (const auto preset = Limits::largestPrint(int(width), int(height)))
            description += Texts::upscaleAlreadyPrefix + preset->id + Texts::upscaleAlreadySuffix;
    }
}
