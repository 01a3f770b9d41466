#pragma once
// Where the errors of the layers below become the user's one line: the
// image files and the engine report in their own terms, and only here are
// those put into velink's words. Every command ends a failed step through
// value_or_fail with one of these.

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "cms/result.h"
#include "codecs/image/image_error.h"
#include "velink/src/Failure.h"

namespace velink {

// Reading or decoding the input picture.
std::string input_line(const codecs::ImageError& error);
// Encoding or writing an output file.
std::string output_line(const codecs::ImageError& error);
// Reading the printer profile's file.
std::string profile_file_line(const codecs::ImageError& error);
// An engine step, after the step's own words.
std::string engine_line(std::string_view step, const cms::CmsError& error);

// The result's value; on failure the run ends with line(error).
template <class T, class E, class Line>
T value_or_fail(cms::Result<T, E> result, Line&& line) {
    if (!result) throw Failure(line(result.error()));
    if constexpr (!std::is_void_v<T>) return std::move(result).value();
}

}  // namespace velink
