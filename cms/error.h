#pragma once
// The colour engine's single error type and the value-or-error result that
// every fallible engine operation returns. Nothing in the engine throws.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <variant>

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

// A value or a CmsError.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(CmsError error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only valid when ok().
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Only valid when !ok().
    const CmsError& error() const& { return std::get<1>(v_); }
    CmsError&& error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, CmsError> v_;
};

// Success without a value, or a CmsError.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(CmsError error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const CmsError& error() const { return *error_; }

private:
    std::optional<CmsError> error_;
};

}  // namespace cms
