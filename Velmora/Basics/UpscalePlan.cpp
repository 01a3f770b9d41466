/*
 * Computes an enlargement's output size with overflow checks, decides whether it stays within
 * maxPixels, and writes the matching status text. A refused plan can name the largest print preset
 * the source already fills, as found by Limits::largestPrint.
 */
#include "Velmora/Basics/UpscalePlan.h"

#include "Velmora/Basics/Limits.h"
#include "Velmora/Basics/Texts.h"

#include <climits>

namespace velmora {

UpscalePlan::UpscalePlan(qint64 width, qint64 height, int factor) {
    // Sizes beyond 64 bits saturate instead of wrapping: they are refused.
    qint64 pixels = 0;
    bool overflow = __builtin_mul_overflow(width, qint64(factor), &outputWidth);
    overflow |= __builtin_mul_overflow(height, qint64(factor), &outputHeight);
    overflow |= __builtin_mul_overflow(outputWidth, outputHeight, &pixels);
    if (overflow) {
        // A dimension with positive input and factor reads as LLONG_MAX in the text.
        outputWidth = width > 0 && factor > 0 ? LLONG_MAX : outputWidth;
        outputHeight = height > 0 && factor > 0 ? LLONG_MAX : outputHeight;
    }
    // Example: 4000 × 3000 at factor 4 gives 16000 × 12000 = 192,000,000 pixels, refused; at
    // factor 2 it gives 48,000,000, allowed.
    allowed = !overflow && pixels <= maxPixels;

    const QString size = QString::number(outputWidth) + QStringLiteral(" × ") + QString::number(outputHeight);
    if (allowed) {
        description = BasicsTexts::upscaleResultPrefix + size + QStringLiteral("px");
        return;
    }
    description = QString::number(factor) + BasicsTexts::upscaleTooBigMiddle + size + BasicsTexts::upscaleTooBigEnd;
    // largestPrint takes int, so larger sources get no hint.
    if (width <= INT_MAX && height <= INT_MAX) {
        if (const auto preset = Limits::largestPrint(int(width), int(height)))
            description += BasicsTexts::upscaleAlreadyPrefix + preset->id + BasicsTexts::upscaleAlreadySuffix;
    }
}

}  // namespace velmora
