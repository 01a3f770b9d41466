# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -P embed_bytes.cmake
# Writes the stored default printer profile as a byte array; a missing input
# gives an empty array, and the program then synthesises the profile.
if(EXISTS "${INPUT}")
  file(READ "${INPUT}" hex HEX)
else()
  set(hex "")
endif()
string(LENGTH "${hex}" length)
math(EXPR count "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
if(count EQUAL 0)
  set(bytes "0")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include \"cms/builtin_coated.h\"

namespace cms {
namespace {
const uint8_t kStored[] = {
${bytes}
};
constexpr std::size_t kStoredSize = ${count};
}  // namespace

std::span<const uint8_t> stored_coated_cmyk_icc() { return {kStored, kStoredSize}; }

}  // namespace cms
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
