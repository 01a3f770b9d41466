#include "codecs/png/png_idat.h"

#include <libdeflate.h>
#include <tbb/enumerable_thread_specific.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "codecs/output/bands.h"
#include "codecs/png/deflate_join.h"

namespace codecs::png {
namespace {

constexpr std::size_t kBpp = 4;              // bytes per RGBA pixel
constexpr std::size_t kBandBytes = 1 << 19;  // raw bytes per parallel band

int deflate_level(PngCompression level) {
    switch (level) {
        case PngCompression::Fast: return 1;
        case PngCompression::Balanced: return 6;  // the library's default
        case PngCompression::Best: return 9;
    }
    return 6;
}

// The zlib header: deflate with a 32 KiB window; FLEVEL only records the level.
std::uint8_t level_flag(int level) { return level <= 1 ? 0x01 : level < 7 ? 0x9C : 0xDA; }

inline std::uint32_t magnitude(std::uint8_t v) { return std::uint32_t(std::abs(int(std::int8_t(v)))); }

inline std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const std::int16_t pa = std::int16_t(std::abs(b - c)), pb = std::int16_t(std::abs(a - c)),
                       pc = std::int16_t(std::abs(a + b - 2 * c));
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// What each filter predicts for a byte from its left (a), upper (b) and
// upper-left (c) neighbours. The first pixel has no left neighbours (they
// read as zero), so it is done apart and the loop over the rest has no
// branches and vectorises.
template <int Type>
inline std::uint8_t predict(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    if constexpr (Type == 1) return a;
    if constexpr (Type == 2) return b;
    if constexpr (Type == 3) return std::uint8_t((a + b) >> 1);
    if constexpr (Type == 4) return paeth(a, b, c);
    return 0;
}

// `prior` is the row above, or zeros for a row without one.
template <int Type, class Each>
inline void for_each_filtered(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, Each&& each) {
    const std::size_t head = std::min(kBpp, n);
    for (std::size_t i = 0; i < head; ++i) each(i, std::uint8_t(row[i] - predict<Type>(0, prior[i], 0)));
    for (std::size_t i = head; i < n; ++i)
        each(i, std::uint8_t(row[i] - predict<Type>(row[i - kBpp], prior[i], prior[i - kBpp])));
}

template <int Type>
std::uint64_t filter_cost(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
    std::uint64_t sum = 0;
    // Chunks keep the vector sums in 32 bits.
    for (std::size_t at = 0; at < n; at += 1 << 20) {
        std::uint32_t part = 0;
        const std::size_t end = std::min(n, at + (std::size_t(1) << 20));
        if (at == 0) {
            for_each_filtered<Type>(row, prior, end, [&](std::size_t, std::uint8_t v) { part += magnitude(v); });
        } else {
            for (std::size_t i = at; i < end; ++i)
                part += magnitude(std::uint8_t(row[i] - predict<Type>(row[i - kBpp], prior[i], prior[i - kBpp])));
        }
        sum += part;
    }
    return sum;
}

template <int Type>
void apply_filter(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::uint8_t* out) {
    for_each_filtered<Type>(row, prior, n, [&](std::size_t i, std::uint8_t v) { out[i] = v; });
}

// Keeps the filter whose bytes, read as signed, have the smallest sum of
// magnitudes (the customary heuristic); a row that costs nothing unfiltered
// (a blank mask row) stays as it is. The first row of a band has no row
// above within the band and chooses among None, Sub and Average.
void filter_row(const std::uint8_t* row, const std::uint8_t* prior_or_null, const std::uint8_t* zeros, std::size_t n,
                std::uint8_t* out) {
    const bool has_prior = prior_or_null != nullptr;
    const std::uint8_t* prior = has_prior ? prior_or_null : zeros;
    int best_type = 0;
    std::uint64_t best = filter_cost<0>(row, prior, n);
    auto consider = [&](int type, std::uint64_t cost) {
        if (cost < best) best = cost, best_type = type;
    };
    if (best > 0) consider(1, filter_cost<1>(row, prior, n));
    if (best > 0) consider(3, filter_cost<3>(row, prior, n));
    if (has_prior && best > 0) consider(2, filter_cost<2>(row, prior, n));
    if (has_prior && best > 0) consider(4, filter_cost<4>(row, prior, n));
    out[0] = std::uint8_t(best_type);
    switch (best_type) {
        case 0: apply_filter<0>(row, prior, n, out + 1); break;
        case 1: apply_filter<1>(row, prior, n, out + 1); break;
        case 2: apply_filter<2>(row, prior, n, out + 1); break;
        case 3: apply_filter<3>(row, prior, n, out + 1); break;
        default: apply_filter<4>(row, prior, n, out + 1); break;
    }
}

struct Compressor {
    libdeflate_compressor* handle = nullptr;
    explicit Compressor(int level) : handle(libdeflate_alloc_compressor(level)) {
        if (!handle) throw std::bad_alloc();
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor() { libdeflate_free_compressor(handle); }
};

// Per-thread buffers, reused from band to band.
struct Scratch {
    explicit Scratch(int level) : compressor(level) {}
    Compressor compressor;
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> filtered;
    std::vector<std::uint8_t> zeros;  // the row above the first
};

void put_u32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(v >> (24 - 8 * i));
}

}  // namespace

IdatChunks idat_chunks(std::uint32_t width, std::uint32_t height, const RowSource& source, PngCompression compression) {
    const int level = deflate_level(compression);
    const std::size_t row_bytes = std::size_t(width) * kBpp;
    const std::size_t filtered_row = row_bytes + 1;
    const std::size_t rows_per_band = std::max<std::size_t>(1, kBandBytes / filtered_row);
    const std::size_t bands = (std::size_t(height) + rows_per_band - 1) / rows_per_band;
    IdatChunks result;
    if (bands == 0) return result;

    // Each band's chunk is made in its own place in one block: length and
    // type, the zlib header (first band only), the deflate data with room for
    // the joining stored block, the Adler-32 (last band only), the CRC. Pages
    // beyond what is written are never touched.
    std::size_t room;
    {
        Compressor probe(level);
        room = 8 + 2 + libdeflate_deflate_compress_bound(probe.handle, rows_per_band * filtered_row) + 8 + 4 + 4;
    }
    result.block = std::make_unique_for_overwrite<std::uint8_t[]>(bands * room);
    std::vector<std::size_t> data_sizes(bands);
    std::vector<std::uint32_t> adlers(bands);
    std::vector<std::size_t> lengths(bands);
    tbb::enumerable_thread_specific<Scratch> scratch([level] { return Scratch(level); });
    for_each_band_in_order(bands, [&](std::size_t band) {
        Scratch& s = scratch.local();
        const std::size_t first = band * rows_per_band;
        const std::size_t count = std::min<std::size_t>(height - first, rows_per_band);
        s.rows.resize(count * row_bytes);
        s.filtered.resize(count * filtered_row);
        s.zeros.resize(row_bytes);
        source(std::uint32_t(first), std::uint32_t(count), s.rows.data());
        for (std::size_t y = 0; y < count; ++y)
            filter_row(s.rows.data() + y * row_bytes, y ? s.rows.data() + (y - 1) * row_bytes : nullptr, s.zeros.data(),
                       row_bytes, s.filtered.data() + y * filtered_row);
        adlers[band] = libdeflate_adler32(1, s.filtered.data(), s.filtered.size());
        lengths[band] = s.filtered.size();

        std::uint8_t* chunk = result.block.get() + band * room;
        std::uint8_t* data = chunk + 8;
        std::size_t head = 0;
        if (band == 0) {
            data[0] = 0x78;
            data[1] = level_flag(level);
            head = 2;
        }
        const std::size_t size = libdeflate_deflate_compress(s.compressor.handle, s.filtered.data(), s.filtered.size(),
                                                             data + head, room - 8 - head - 16);
        if (size == 0) throw std::runtime_error("deflate output larger than its bound");
        // A chunk holds at most 2^31 − 1 bytes; only a single row of about
        // half a billion pixels could need more.
        if (size > 0x7FFF'FF00) throw std::runtime_error("image data of one row too large for a PNG chunk");
        std::size_t data_size = head + size;
        if (band + 1 < bands) {
            const std::size_t joined = make_continuable(data + head, size);
            if (joined == 0) throw std::runtime_error("deflate band cannot be joined");
            data_size = head + joined;
            put_u32(chunk, std::uint32_t(data_size));
            std::memcpy(chunk + 4, "IDAT", 4);
            put_u32(data + data_size, libdeflate_crc32(0, chunk + 4, data_size + 4));
        }
        data_sizes[band] = data_size;
    });

    // The last band carries the Adler-32 of the whole stream.
    std::uint32_t adler = adlers[0];
    for (std::size_t band = 1; band < bands; ++band)
        adler = std::uint32_t(adler32_combine(adler, adlers[band], z_off_t(lengths[band])));
    std::uint8_t* last = result.block.get() + (bands - 1) * room;
    std::size_t& last_size = data_sizes[bands - 1];
    put_u32(last + 8 + last_size, adler);
    last_size += 4;
    put_u32(last, std::uint32_t(last_size));
    std::memcpy(last + 4, "IDAT", 4);
    put_u32(last + 8 + last_size, libdeflate_crc32(0, last + 4, last_size + 4));

    for (std::size_t band = 0; band < bands; ++band)
        result.chunks.emplace_back(result.block.get() + band * room, data_sizes[band] + 12);
    return result;
}

}  // namespace codecs::png
