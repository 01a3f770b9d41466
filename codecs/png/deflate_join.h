#pragma once
// Joining independently compressed raw deflate streams into one: the final
// block of every stream but the last loses its final flag and is followed by
// an empty stored block, which ends it on a byte boundary.

#include <cstddef>
#include <cstdint>

namespace codecs::png {

// Extra bytes make_continuable may need after the stream.
inline constexpr std::size_t kContinuationBytes = 5;

// `stream` holds `size` bytes of one complete raw deflate stream, with room
// for kContinuationBytes more. Makes it continuable in place and returns its
// new size; 0 (and the stream unchanged) when it does not inflate.
std::size_t make_continuable(std::uint8_t* stream, std::size_t size);

}  // namespace codecs::png
