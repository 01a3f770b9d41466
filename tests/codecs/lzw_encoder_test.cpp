/*
 * Tests codecs::lzw_encode and codecs::lzw_encode_rows against ReferenceLzw, a slow map-based TIFF
 * LZW coder, and compares the streams byte for byte. lzw_encode_rows receives raw rows and a
 * stride, so the reference is run on bytes that differenced() has already passed through the
 * horizontal predictor. cases(), random_bytes() and photo_like() supply empty data, long runs,
 * table resets and row shapes around the stride. Further tests cover streams ending at width or
 * table boundaries, appending to existing output, concurrent coding and decoding by libtiff
 * through decode_with_libtiff().
 */
#include "codecs/tiff/lzw_encoder.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Clear and end follow the 256 single-byte codes, so new strings start at 258, and the table
// counts as full once the next entry would be 4094.
constexpr unsigned kClear = 256, kEnd = 257, kFirstFree = 258, kTableFull = 4094;

// LZW as TIFF readers expect it, written for clarity rather than speed: the
// stream the fast coder must reproduce bit for bit.
class ReferenceLzw {
public:
    // `ends`, when given, receives for every length n of input the `next`
    // that a stream of the first n bytes would end with.
    explicit ReferenceLzw(const Bytes& data, std::vector<unsigned>* ends = nullptr) {
        // The stream opens with a clear code; empty input yields only clear and end.
        put(kClear);
        if (!data.empty()) {
            unsigned prefix = data[0];
            // ends[0] is a placeholder for empty input. ends[1] is next_+1 because the final
            // entry_added after the last code adds one more entry, giving 259 for a one-byte
            // stream.
            if (ends) ends->assign({0, next_ + 1});
            for (std::size_t i = 1; i < data.size(); ++i) {
                // Greedy longest match: the string grows while prefix plus byte is in the table.
                // Otherwise the prefix's code is written, the extended string takes the next code
                // and matching restarts from the byte.
                const auto known = table_.find({prefix, data[i]});
                if (known != table_.end()) {
                    prefix = known->second;
                } else {
                    put(prefix);
                    table_[{prefix, data[i]}] = next_;
                    entry_added();
                    prefix = data[i];
                }
                if (ends) ends->push_back(next_ + 1);
            }
            put(prefix);
            entry_added();  // the reader's entry after the last code
        }
        put(kEnd);
        // The last partial byte is flushed with its unused low bits left zero.
        if (bit_ != 0) bytes_.push_back(partial_);
    }

    const Bytes& bytes() const { return bytes_; }

private:
    void put(unsigned code) {
        // Codes are packed most significant bit first at the current width.
        for (int b = width_ - 1; b >= 0; --b) {
            partial_ = std::uint8_t(partial_ | (((code >> b) & 1u) << (7 - bit_)));
            if (++bit_ == 8) {
                bytes_.push_back(partial_);
                partial_ = 0;
                bit_ = 0;
            }
        }
    }
    void entry_added() {
        // Reaching 4094 writes a clear code at the current width, then restarts at 9 bits with 258
        // as the next code.
        if (++next_ == kTableFull) {
            put(kClear);
            table_.clear();
            next_ = kFirstFree;
            width_ = 9;
        } else if (next_ == (1u << width_)) {
            ++width_;  // one entry early, as TIFF readers switch
        }
    }

    // Maps a prefix code and the following byte to the code of the extended string.
    std::map<std::pair<unsigned, std::uint8_t>, unsigned> table_;
    unsigned next_ = kFirstFree;
    int width_ = 9;
    Bytes bytes_;
    std::uint8_t partial_ = 0;
    int bit_ = 0;
};

// Applies the horizontal predictor: within each row, every byte from stride onward becomes itself
// minus the original byte stride earlier, modulo 256, while the first stride bytes stay. Stride 0
// returns the input unchanged. Worked example: row {10, 12, 15} with stride 1 becomes {10, 2, 3}.
Bytes differenced(const Bytes& rows, std::size_t row_bytes, std::size_t stride) {
    Bytes out = rows;
    if (stride == 0) return out;
    for (std::size_t start = 0; start < rows.size(); start += row_bytes)
        for (std::size_t i = stride; i < row_bytes; ++i)
            out[start + i] = std::uint8_t(rows[start + i] - rows[start + i - stride]);
    return out;
}

Bytes encode_rows(const Bytes& rows, std::size_t row_bytes, std::size_t stride) {
    Bytes out;
    // A zero row length means no rows, which avoids a division by zero.
    const std::size_t count = row_bytes == 0 ? 0 : rows.size() / row_bytes;
    codecs::lzw_encode_rows(rows.data(), row_bytes, count, stride, out);
    return out;
}

Bytes random_bytes(std::size_t n, unsigned modulo, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    // modulo sets the alphabet size: 4 or 5 values give long repeated strings, while 256 gives
    // close to one code per byte.
    for (auto& b : out) b = std::uint8_t(rng() % modulo);
    return out;
}

// Smooth channels with a little grain, like a photograph in CMYK.
Bytes photo_like(std::size_t width, std::size_t height) {
    Bytes out(width * height * 4);
    // The fixed seed makes the image identical on every run.
    std::mt19937 rng(7);
    std::size_t i = 0;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                const double v = 128 + 60 * std::sin(double(x) * 0.004 * (c + 1) + double(y) * 0.003) +
                                 50 * std::cos(double(y) * 0.006 * (c + 2) - double(x) * 0.002) + double(rng() % 8);
                // Clamping keeps the sum within byte range before the conversion.
                out[i++] = std::uint8_t(std::clamp(v, 0.0, 255.0));
            }
    return out;
}

struct Case {
    std::string name;
    Bytes rows;
    std::size_t row_bytes;
    std::size_t stride;
};

std::vector<Case> cases() {
    // Each case gives the rows, the bytes per row and the predictor stride, where 0 means no
    // differencing.
    std::vector<Case> all{
        {"empty", {}, 0, 0},
        {"one byte", {42}, 1, 0},
        {"two equal bytes", {9, 9}, 2, 0},
        {"long run of one value: ever longer strings", Bytes(200000, 0), 200000, 0},
        {"two alternating values",
         [] {
             Bytes b(50000);
             for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::uint8_t(i % 2 ? 0xFF : 0x00);
             return b;
         }(),
         50000, 0},
        {"random bytes: a code for almost every byte, several resets", random_bytes(40000, 256, 1), 40000, 0},
        {"few distinct values: long strings, resets", random_bytes(300000, 4, 2), 300000, 0},
        {"photo-like CMYK rows, differenced", photo_like(700, 12), 2800, 4},
        {"photo-like CMYK rows, not differenced", photo_like(700, 12), 2800, 0},
        {"random rows, differenced", random_bytes(10 * 1001, 256, 3), 1001, 4},
    };
    // Row shapes around the differencing stride, each with several row counts.
    for (std::size_t row_bytes : {1, 3, 4, 5, 9, 257})
        for (std::size_t rows : {1, 2, 7})
            for (std::size_t stride : {0, 4})
                all.push_back({"rows " + std::to_string(rows) + " x " + std::to_string(row_bytes) + " stride " +
                                   std::to_string(stride),
                               random_bytes(rows * row_bytes, 6, std::uint32_t(row_bytes * 31 + rows)), row_bytes,
                               stride});
    return all;
}

TEST(LzwEncoder, MatchesTheReferenceByteForByte) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        // The reference sees differenced bytes, while the coder gets the raw rows and does the
        // differencing itself.
        const Bytes expected = ReferenceLzw(differenced(c.rows, c.row_bytes, c.stride)).bytes();
        EXPECT_EQ(encode_rows(c.rows, c.row_bytes, c.stride), expected);
    }
}

// Streams that end exactly as the width grows or the table fills: the last
// code, the entry the reader adds after it and the end code meet there.
TEST(LzwEncoder, MatchesTheReferenceWhenTheStreamEndsAtATableBoundary) {
    // Random bytes add about one table entry per byte, so 9000 of them carry next_ past every
    // listed width boundary and through the reset at 4094.
    const Bytes data = random_bytes(9000, 256, 11);
    std::vector<unsigned> ends;
    (void)ReferenceLzw(data, &ends);
    for (unsigned boundary : {511u, 512u, 513u, 1023u, 1024u, 2047u, 2048u, 4093u, 4094u}) {
        SCOPED_TRACE("stream ending with next = " + std::to_string(boundary));
        // The index of the first input length whose stream ends at this next_ is that length, so
        // the prefix of that many bytes ends exactly on the boundary.
        const auto found = std::find(ends.begin(), ends.end(), boundary);
        ASSERT_NE(found, ends.end());
        const Bytes input(data.begin(), data.begin() + (found - ends.begin()));
        EXPECT_EQ(encode_rows(input, input.size(), 0), ReferenceLzw(input).bytes());
    }
}

TEST(LzwEncoder, AppendsToWhatIsAlreadyInTheOutput) {
    const Bytes data = random_bytes(5000, 256, 5);
    Bytes out{1, 2, 3};
    // The stream must be appended after the existing three bytes, not written over them.
    codecs::lzw_encode(data, out);
    Bytes expected{1, 2, 3};
    const Bytes stream = ReferenceLzw(data).bytes();
    expected.insert(expected.end(), stream.begin(), stream.end());
    EXPECT_EQ(out, expected);
}

// Strips are coded on several threads at once, each with its own state.
TEST(LzwEncoder, ThreadsCodingAtOnceGiveTheSameStreams) {
    std::vector<Bytes> inputs, expected;
    for (std::uint32_t t = 0; t < 4; ++t) {
        inputs.push_back(random_bytes(30000, t % 2 ? 256 : 5, 100 + t));
        expected.push_back(ReferenceLzw(differenced(inputs.back(), 1000, 4)).bytes());
    }
    // Each thread writes only its own counter, and inputs and expected are only read, so the
    // threads share no written state.
    std::vector<int> mismatches(inputs.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < inputs.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                if (encode_rows(inputs[t], 1000, 4) != expected[t]) ++mismatches[t];
        });
    for (auto& thread : threads) thread.join();
    for (std::size_t t = 0; t < inputs.size(); ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// libtiff's own LZW decoder and predictor read our strips back.
Bytes decode_with_libtiff(const Bytes& stream, std::uint32_t width, std::uint32_t height, std::uint16_t samples,
                          bool predictor) {
    const auto path =
        std::filesystem::path(VELMORA_BINARY_DIR) / ("lzw_encoder_test_" + std::to_string(::getpid()) + ".tif");
    TIFF* out = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(out, nullptr);
    if (!out) return {};
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, samples == 4 ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(out, TIFFTAG_PREDICTOR, predictor ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE);
    // A single strip holds the whole image, so strip 0 is the entire stream, written raw without
    // being encoded again.
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, height);
    EXPECT_EQ(TIFFWriteRawStrip(out, 0, const_cast<std::uint8_t*>(stream.data()), tmsize_t(stream.size())),
              tmsize_t(stream.size()));
    TIFFClose(out);

    TIFF* in = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(in, nullptr);
    Bytes pixels(std::size_t(width) * height * samples);
    if (in) {
        // Reading the encoded strip makes libtiff decode the LZW and undo the horizontal predictor
        // whenever the tag asks for it.
        EXPECT_EQ(TIFFReadEncodedStrip(in, 0, pixels.data(), tmsize_t(pixels.size())), tmsize_t(pixels.size()));
        TIFFClose(in);
    }
    std::filesystem::remove(path);
    return pixels;
}

TEST(LzwEncoder, LibtiffDecodesDifferencedCmykStrips) {
    const std::uint32_t width = 2516, height = 40;
    const Bytes pixels = photo_like(width, height);
    Bytes stream;
    // A row is width × 4 bytes, and stride 4 differences each channel against the same channel of
    // the previous pixel.
    codecs::lzw_encode_rows(pixels.data(), std::size_t(width) * 4, height, 4, stream);
    EXPECT_EQ(decode_with_libtiff(stream, width, height, 4, true), pixels);
}

TEST(LzwEncoder, LibtiffDecodesTheWorstCaseOfOneCodePerByte) {
    const std::uint32_t width = 1000, height = 200;
    const Bytes pixels = random_bytes(std::size_t(width) * height, 256, 21);
    Bytes stream;
    codecs::lzw_encode(pixels, stream);
    // Nearly every byte costs a code of 9 to 12 bits, so the stream must grow beyond 5/4 of the
    // input size.
    EXPECT_GT(stream.size(), pixels.size() * 5 / 4) << "random bytes do not compress";
    EXPECT_EQ(decode_with_libtiff(stream, width, height, 1, false), pixels);
}

}  // namespace
