#pragma once
// The value-or-error result that every fallible operation of the colour
// engine and of the image files returns, and VELMORA_TRY to pass an error
// on. Failures there are ordinary outcomes (a damaged profile, a full disk),
// so they travel as values; only the command line turns them into its one
// line.

#include <optional>
#include <utility>
#include <variant>

#include "cms/error.h"

namespace cms {

template <class T, class E = CmsError>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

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
    const E& error() const& { return std::get<1>(v_); }
    E&& error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, E> v_;
};

// Success without a value, or an error.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    void value() const {}

    const E& error() const& { return *error_; }
    E&& error() && { return *std::move(error_); }

private:
    std::optional<E> error_;
};

}  // namespace cms

// The value of a Result expression; on failure the enclosing function
// returns the error. Works for Result<void> too (as a statement). A GNU
// statement expression, as GCC and Clang both accept.
#define VELMORA_TRY(...)                                                                                               \
    ({                                                                                                                 \
        auto velmora_try_result_ = (__VA_ARGS__);                                                                      \
        if (!velmora_try_result_.ok()) return std::move(velmora_try_result_).error();                                  \
        std::move(velmora_try_result_).value();                                                                        \
    })
