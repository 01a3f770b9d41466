#pragma once
// Joining independently compressed raw deflate streams into one: the final
// block of every stream but the last loses its final flag and is followed by
// an empty stored block, which ends it on a byte boundary.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codecs::png {

// `bytes[start…]` holds one complete raw deflate stream. Makes it continuable
// in place; false (and `bytes` unchanged) when the stream does not inflate.
bool make_continuable(std::vector<std::uint8_t>& bytes, std::size_t start);

}  // namespace codecs::png
