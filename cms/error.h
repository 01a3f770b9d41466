#pragma once
// The colour engine's single error type. Nothing in the engine throws: its
// fallible operations return Result<T> (cms/result.h) carrying a CmsError.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

namespace cms {

class CmsError {
public:
    enum class Kind : uint8_t { Truncated, BadSignature, Invalid, Unsupported };

    static CmsError truncated() { return CmsError(Kind::Truncated, {}); }
    static CmsError bad_signature() { return CmsError(Kind::BadSignature, {}); }
    static CmsError invalid(std::string message) { return CmsError(Kind::Invalid, std::move(message)); }
    static CmsError unsupported(std::string message) { return CmsError(Kind::Unsupported, std::move(message)); }

    Kind kind() const { return kind_; }
    // Empty for Truncated and BadSignature.
    const std::string& message() const { return message_; }

    // `Truncated`, `BadSignature`, `Invalid("…")`, `Unsupported("…")`: the
    // message quoted with `"` and `\` backslash-escaped and control
    // characters written as \n, \t, \r, \0 or \u{hex}; printable non-ASCII
    // characters are kept as they are.
    std::string diagnostic() const;

    friend bool operator==(const CmsError&, const CmsError&) = default;

private:
    CmsError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
    Kind kind_;
    std::string message_;
};

// Quotes a text the way diagnostic() quotes messages (including the quotes).
std::string quote_debug(std::string_view text);

std::ostream& operator<<(std::ostream& os, const CmsError& error);

}  // namespace cms
