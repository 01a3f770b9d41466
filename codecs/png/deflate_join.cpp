#include "codecs/png/deflate_join.h"

#include <zlib.h>

#include <initializer_list>
#include <limits>

namespace codecs::png {
namespace {

struct Inflater {
    z_stream z{};
    bool ready = false;
    Inflater() { ready = inflateInit2(&z, -15) == Z_OK; }
    ~Inflater() {
        if (ready) inflateEnd(&z);
    }
};

}  // namespace

std::size_t make_continuable(std::uint8_t* stream, std::size_t size) {
    Inflater inflater;
    if (!inflater.ready || size == 0 || size > std::numeric_limits<uInt>::max()) return 0;
    z_stream& z = inflater.z;
    std::uint8_t* const begin = stream;
    z.next_in = begin;
    z.avail_in = uInt(size);
    // Only block boundaries matter; the inflated bytes are thrown away.
    std::uint8_t sink[1 << 15];
    std::size_t final_header_bit = 0;  // where the block being inflated began
    int unused_bits = -1;              // padding after the final block
    for (;;) {
        z.next_out = sink;
        z.avail_out = sizeof sink;
        const int status = inflate(&z, Z_BLOCK);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK && !(status == Z_BUF_ERROR && z.avail_out == 0)) return 0;
        // 128: stopped at a block boundary; 64: the block before it was the
        // final one. Padding bits are dropped once the end is passed, so
        // they are counted here.
        if ((z.data_type & 192) == 192) {
            unused_bits = z.data_type & 7;
        } else if (z.data_type & 128) {
            final_header_bit = std::size_t(z.next_in - begin) * 8 - std::size_t(z.data_type & 7);
        } else if (z.avail_in == 0 && z.avail_out != 0) {
            return 0;  // ends inside a block
        }
    }
    if (unused_bits < 0) return 0;
    if (z.next_in != stream + size) return 0;

    begin[final_header_bit / 8] &= std::uint8_t(~(1u << (final_header_bit % 8)));
    // The empty stored block: three zero header bits (no final flag, type 0)
    // in the padding of the last byte when it has room, else in a new byte;
    // then LEN 0 and NLEN 0xFFFF on the byte boundary.
    stream[size - 1] &= std::uint8_t(0xFFu >> unused_bits);
    if (unused_bits < 3) stream[size++] = 0;
    for (std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) stream[size++] = b;
    return size;
}

}  // namespace codecs::png
