#pragma once
// Errors of the image files, in their own terms: a category and a detail,
// always in the same shapes, so that they read alike whichever library
// failed underneath. Whoever shows them to a user puts them into words.

#include <string>

namespace codecs {

enum class ImageErrorKind {
    Unrecognized,   // "unrecognized image format"
    Io,             // "<format>: <detail>" (also: decoder not available)
    Malformed,      // "<format>: malformed data: <detail>"
    LimitExceeded,  // "limit exceeded: <detail>"
    EncodeFailed,   // "<format>: encode failed: <detail>"
    InvalidImage,   // "invalid image: <detail>"
    NotRgb8,        // "not an 8-bit RGB or RGBA image"
    ReadFailed,     // "cannot read: <detail>", the system's text
    WriteFailed,    // "cannot write: <detail>", the system's text
};

struct ImageError {
    ImageErrorKind kind = ImageErrorKind::Unrecognized;
    std::string format;  // "PNG", "JPEG", ... (empty where the text has none)
    std::string detail;

    static ImageError unrecognized();
    static ImageError io(std::string format, std::string detail);
    static ImageError decoder_unavailable(std::string format);
    static ImageError malformed(std::string format, std::string detail);
    static ImageError limit_exceeded(std::string detail);
    static ImageError encode_failed(std::string format, std::string detail);
    static ImageError invalid_image(std::string detail);
    static ImageError not_rgb8();
    static ImageError read_failed(std::string detail);
    static ImageError write_failed(std::string detail);

    // The category and detail as one English text.
    std::string text() const;

    bool operator==(const ImageError&) const = default;
};

}  // namespace codecs
