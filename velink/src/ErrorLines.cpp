/*
 * Puts each layer's error into velink's wording, choosing a prefix by error kind and following it
 * with either the detail or the error's own text.
 */
#include "velink/src/ErrorLines.h"

#include "velink/src/Texts.h"

namespace velink {

using texts::joined;

std::string input_line(const codecs::ImageError& error) {
    switch (error.kind) {
        case codecs::ImageErrorKind::ReadFailed: return joined(texts::kCannotReadInput, error.detail);
        // An unsupported sample format gets a fixed message with no detail.
        case codecs::ImageErrorKind::NotRgb8: return std::string(texts::kOnly8BitRgb);
        default: return joined(texts::kCannotOpenImage, error.text());
    }
}

std::string output_line(const codecs::ImageError& error) {
    if (error.kind == codecs::ImageErrorKind::WriteFailed) return joined(texts::kCannotSave, error.detail);
    // Encoder errors other than write failures use the error's own text without a prefix.
    return error.text();
}

std::string profile_file_line(const codecs::ImageError& error) {
    if (error.kind == codecs::ImageErrorKind::ReadFailed) return joined(texts::kCannotReadProfile, error.detail);
    return joined(texts::kCannotReadProfile, error.text());
}

std::string engine_line(std::string_view step, const cms::CmsError& error) { return joined(step, error.diagnostic()); }

}  // namespace velink
