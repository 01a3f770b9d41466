/*
 * Builds ImageError values for each kind and renders them as text. Each builder fills only the
 * fields that its kind's text uses: limit_exceeded, invalid_image, read_failed and write_failed
 * leave format empty, while unrecognized and not_rgb8 leave both fields empty. text() picks the
 * sentence from kind alone.
 */
#include "codecs/image/image_error.h"

#include <utility>

namespace codecs {

ImageError ImageError::unrecognized() { return {ImageErrorKind::Unrecognized, {}, {}}; }

ImageError ImageError::io(std::string format, std::string detail) {
    return {ImageErrorKind::Io, std::move(format), std::move(detail)};
}

// Not a kind of its own: it is an Io error whose text reads "<format>: decoder not available".
ImageError ImageError::decoder_unavailable(std::string format) {
    return io(std::move(format), "decoder not available");
}

ImageError ImageError::malformed(std::string format, std::string detail) {
    return {ImageErrorKind::Malformed, std::move(format), std::move(detail)};
}

// Carries no format, so the text is "limit exceeded: " followed by the detail, such as a libheif
// security-limit message.
ImageError ImageError::limit_exceeded(std::string detail) {
    return {ImageErrorKind::LimitExceeded, {}, std::move(detail)};
}

ImageError ImageError::encode_failed(std::string format, std::string detail) {
    return {ImageErrorKind::EncodeFailed, std::move(format), std::move(detail)};
}

ImageError ImageError::invalid_image(std::string detail) {
    return {ImageErrorKind::InvalidImage, {}, std::move(detail)};
}

ImageError ImageError::not_rgb8() { return {ImageErrorKind::NotRgb8, {}, {}}; }

ImageError ImageError::read_failed(std::string detail) { return {ImageErrorKind::ReadFailed, {}, std::move(detail)}; }

ImageError ImageError::write_failed(std::string detail) { return {ImageErrorKind::WriteFailed, {}, std::move(detail)}; }

std::string ImageError::text() const {
    switch (kind) {
        case ImageErrorKind::Unrecognized: return "unrecognized image format";
        case ImageErrorKind::Io: return format + ": " + detail;
        case ImageErrorKind::Malformed: return format + ": malformed data: " + detail;
        case ImageErrorKind::LimitExceeded: return "limit exceeded: " + detail;
        case ImageErrorKind::EncodeFailed: return format + ": encode failed: " + detail;
        case ImageErrorKind::InvalidImage: return "invalid image: " + detail;
        case ImageErrorKind::NotRgb8: return "not an 8-bit RGB or RGBA image";
        case ImageErrorKind::ReadFailed: return "cannot read: " + detail;
        case ImageErrorKind::WriteFailed: return "cannot write: " + detail;
    }
    // Reached only when kind holds a value outside the enumerators; the detail is then returned
    // bare.
    return detail;
}

}  // namespace codecs
