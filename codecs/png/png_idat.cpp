#include "codecs/png/png_idat.h"

#include <tbb/parallel_for.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace codecs::png {
namespace {

constexpr std::size_t kBpp = 4;             // bytes per RGBA pixel
constexpr std::size_t kBandBytes = 1 << 18; // raw bytes per parallel band
constexpr std::size_t kWindow = 32 * 1024;

std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

std::uint64_t signed_magnitude(const std::uint8_t* f, std::size_t n) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += std::uint64_t(std::abs(int(std::int8_t(f[i]))));
    return sum;
}

// Tries the five filters and keeps the one whose bytes, read as signed,
// have the smallest sum of magnitudes (the customary heuristic). A row that
// costs nothing unfiltered (a blank mask row) is kept as it is.
void filter_row(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::uint8_t* out,
                std::uint8_t* scratch) {
    out[0] = 0;
    std::copy(row, row + n, out + 1);
    std::uint64_t best = signed_magnitude(row, n);
    std::uint8_t* candidate = scratch;
    const std::size_t head = std::min(kBpp, n);
    for (std::uint8_t type = 1; type <= 4 && best > 0; ++type) {
        switch (type) {
            case 1:  // Sub
                std::copy(row, row + head, candidate);
                for (std::size_t i = head; i < n; ++i) candidate[i] = std::uint8_t(row[i] - row[i - kBpp]);
                break;
            case 2:  // Up
                if (!prior) continue;  // identical to None on the first row
                for (std::size_t i = 0; i < n; ++i) candidate[i] = std::uint8_t(row[i] - prior[i]);
                break;
            case 3:  // Average
                for (std::size_t i = 0; i < head; ++i) candidate[i] = std::uint8_t(row[i] - (prior ? prior[i] : 0) / 2);
                for (std::size_t i = head; i < n; ++i)
                    candidate[i] = std::uint8_t(row[i] - (row[i - kBpp] + (prior ? prior[i] : 0)) / 2);
                break;
            case 4:  // Paeth
                if (!prior) continue;  // identical to Sub on the first row
                for (std::size_t i = 0; i < head; ++i) candidate[i] = std::uint8_t(row[i] - prior[i]);
                for (std::size_t i = head; i < n; ++i)
                    candidate[i] = std::uint8_t(row[i] - paeth(row[i - kBpp], prior[i], prior[i - kBpp]));
                break;
        }
        const std::uint64_t cost = signed_magnitude(candidate, n);
        if (cost < best) {
            best = cost;
            out[0] = type;
            std::copy(candidate, candidate + n, out + 1);
        }
    }
}

struct Deflater {
    z_stream z{};
    bool ready = false;
    explicit Deflater(int level) {
        ready = deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        if (!ready) throw std::bad_alloc();
    }
    ~Deflater() {
        if (ready) deflateEnd(&z);
    }
};

// Raw deflate of one band; all but the last end on a byte boundary with a
// sync flush so that the bands can simply be joined.
void deflate_band(std::span<const std::uint8_t> input, std::span<const std::uint8_t> dictionary, bool last,
                  int level, std::vector<std::uint8_t>& out) {
    Deflater d(level);
    if (!dictionary.empty()) deflateSetDictionary(&d.z, dictionary.data(), uInt(dictionary.size()));
    out.resize(deflateBound(&d.z, uLong(input.size())) + 16);
    d.z.next_in = const_cast<Bytef*>(input.data());
    d.z.avail_in = uInt(input.size());
    d.z.next_out = out.data();
    d.z.avail_out = uInt(out.size());
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        const int status = deflate(&d.z, flush);
        if (status == Z_STREAM_ERROR) throw std::bad_alloc();
        const bool done = last ? status == Z_STREAM_END : d.z.avail_in == 0 && d.z.avail_out > 0;
        if (done) break;
        // deflateBound should make this unreachable; grow and go on if not.
        const std::size_t used = out.size() - d.z.avail_out;
        out.resize(out.size() * 2);
        d.z.next_out = out.data() + used;
        d.z.avail_out = uInt(out.size() - used);
    }
    out.resize(out.size() - d.z.avail_out);
}

}  // namespace

std::vector<std::uint8_t> compress_rgba_rows(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                             std::uint32_t height, int zlib_level) {
    const std::size_t row_bytes = std::size_t(width) * kBpp;
    const std::size_t filtered_row = row_bytes + 1;
    const std::size_t rows_per_band = std::max<std::size_t>(1, kBandBytes / filtered_row);
    const std::size_t bands = (std::size_t(height) + rows_per_band - 1) / rows_per_band;

    std::vector<std::uint8_t> filtered(filtered_row * height);
    tbb::parallel_for(std::size_t(0), bands, [&](std::size_t band) {
        std::vector<std::uint8_t> scratch(row_bytes);
        const std::size_t first = band * rows_per_band;
        const std::size_t last = std::min<std::size_t>(height, first + rows_per_band);
        for (std::size_t y = first; y < last; ++y)
            filter_row(pixels.data() + y * row_bytes, y ? pixels.data() + (y - 1) * row_bytes : nullptr, row_bytes,
                       filtered.data() + y * filtered_row, scratch.data());
    });

    std::vector<std::vector<std::uint8_t>> compressed(bands);
    tbb::parallel_for(std::size_t(0), bands, [&](std::size_t band) {
        const std::size_t begin = band * rows_per_band * filtered_row;
        const std::size_t end = std::min(filtered.size(), begin + rows_per_band * filtered_row);
        const std::size_t dict_begin = begin > kWindow ? begin - kWindow : 0;
        deflate_band(std::span(filtered).subspan(begin, end - begin),
                     std::span(filtered).subspan(dict_begin, begin - dict_begin), band + 1 == bands, zlib_level,
                     compressed[band]);
    });

    // Deflate with a 32 KiB window; the second byte only records the level.
    const std::uint8_t level_flag = zlib_level == Z_BEST_SPEED ? 0x01 : zlib_level == Z_BEST_COMPRESSION ? 0xDA : 0x9C;
    std::vector<std::uint8_t> stream = {0x78, level_flag};
    for (auto& part : compressed) {
        stream.insert(stream.end(), part.begin(), part.end());
        std::vector<std::uint8_t>().swap(part);
    }
    const uLong adler = adler32_z(adler32(0, nullptr, 0), filtered.data(), filtered.size());
    for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(std::uint8_t(adler >> shift));
    return stream;
}

}  // namespace codecs::png
