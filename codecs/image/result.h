#pragma once
// A value or the error that prevented it. Failures in the image layer are
// ordinary outcomes (a corrupt upload, a full disk), so they travel as values.

#include <cassert>
#include <utility>
#include <variant>

#include "codecs/image/image_error.h"

namespace codecs {

// The value of an operation that succeeds without producing anything.
struct Done {};

template <class T, class E = ImageError>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(state_); }
    const T& value() const& { assert(ok()); return std::get<0>(state_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }

    const E& error() const { assert(!ok()); return std::get<1>(state_); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    std::variant<T, E> state_;
};

}  // namespace codecs
