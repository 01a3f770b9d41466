// Output made band by band: raw deflate streams joined into one, rows drawn
// from a source instead of a buffer, and files written as ranges.

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "codecs/output/encode.h"
#include "codecs/output/row_turns.h"
#include "codecs/output/write_file.h"
#include "codecs/png/deflate_join.h"
#include "tests/support/image_fixtures.h"

namespace {

using fixtures::Bytes;

Bytes raw_deflate(const Bytes& input, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    // The buffer is sized to the compress bound plus kContinuationBytes of spare room; after
    // compression it is cut to the returned size.
    Bytes out(libdeflate_deflate_compress_bound(c, input.size()) + codecs::png::kContinuationBytes);
    const std::size_t size = libdeflate_deflate_compress(c, input.data(), input.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    out.resize(size);
    return out;
}

// Inflates a raw deflate stream with zlib; empty optional when it is invalid
// or does not end exactly at its last byte.
std::optional<Bytes> inflate_raw(const Bytes& stream) {
    z_stream z{};
    // Negative window bits (-15) make zlib read raw deflate, with no zlib header or checksum.
    if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
    Bytes out;
    Bytes buffer(1 << 16);
    // zlib's next_in is declared non-const, so the cast is needed; inflate only reads the input.
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = buffer.data();
        z.avail_out = uInt(buffer.size());
        status = inflate(&z, Z_NO_FLUSH);
        // Append only what this call wrote: the buffer size minus what is left in avail_out.
        out.insert(out.end(), buffer.begin(), buffer.end() - z.avail_out);
        // Z_BUF_ERROR with no input left means the stream stops before its end; breaking here
        // keeps the loop from spinning forever.
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    // The stream counts only if inflate reached its end and used every input byte, so any trailing
    // bytes make it fail.
    const bool whole = status == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? std::optional(out) : std::nullopt;
}

TEST(DeflateJoin, JoinedStreamsInflateAsOne) {
    Bytes text;
    // About 300 KB of repeating lines; the line numbers cycle through 0..976, giving long-distance
    // matches.
    for (int i = 0; text.size() < 300'000; ++i) {
        const std::string line = "row " + std::to_string(i % 977) + " of a repeating picture\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    const struct {
        const char* name;
        Bytes data;
    } inputs[] = {
        {"empty", {}},  {"one byte", {42}}, {"noise", fixtures::noise(200'000, 3)}, {"zeros", Bytes(1'000'000, 0)},
        {"text", text},
    };
    // Level 0 stores, 1 and 6 mix fixed and dynamic blocks, 12 parses optimally:
    // every kind of final block and every count of padding bits turns up.
    for (int level : {0, 1, 6, 12}) {
        for (const auto& a : inputs) {
            for (const auto& b : inputs) {
                SCOPED_TRACE(std::string(a.name) + " + " + b.name + ", level " + std::to_string(level));
                Bytes first = raw_deflate(a.data, level);
                const std::size_t size = first.size();
                // kContinuationBytes of room after the stream lets make_continuable rewrite its
                // final block, which makes the stream longer.
                first.resize(size + codecs::png::kContinuationBytes);
                // The returned length replaces the first stream's size; appending a second raw
                // stream must then inflate as one stream holding a followed by b.
                const std::size_t joined = codecs::png::make_continuable(first.data(), size);
                ASSERT_GT(joined, size);
                first.resize(joined);
                Bytes stream = first;
                const Bytes second = raw_deflate(b.data, level);
                stream.insert(stream.end(), second.begin(), second.end());
                Bytes expected = a.data;
                expected.insert(expected.end(), b.data.begin(), b.data.end());
                const auto inflated = inflate_raw(stream);
                ASSERT_TRUE(inflated);
                EXPECT_TRUE(*inflated == expected);
            }
        }
    }
}

TEST(DeflateJoin, RefusesWhatIsNotOneWholeStreamAndLeavesItAlone) {
    const Bytes good = raw_deflate(fixtures::noise(50'000, 8), 6);
    Bytes trailing = good;
    trailing.push_back(0);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cut short", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
        {"garbage", Bytes(100, 0xFF)},
        {"bytes after the end", trailing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.bytes;
        // The spare bytes are filled with 0xAB; a refusal must return 0 and leave the original
        // bytes unchanged.
        bytes.resize(bytes.size() + codecs::png::kContinuationBytes, 0xAB);
        EXPECT_EQ(codecs::png::make_continuable(bytes.data(), c.bytes.size()), 0u);
        EXPECT_TRUE(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.bytes.size())) == c.bytes);
    }
}

// A row source over a buffer that records which rows it was asked for.
struct RecordingSource {
    // pixels is only referenced, so the buffer must outlive the source.
    const Bytes& pixels;
    std::size_t row_bytes;
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;

    // Copies count rows starting at row first into out. The copy runs outside the lock because
    // each call writes its own out; the lock serializes appends to calls in case bands are
    // requested at the same time.
    void operator()(std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
        std::copy_n(pixels.data() + first * row_bytes, count * row_bytes, out);
        std::lock_guard lock(mutex);
        calls.emplace_back(first, count);
    }
};

TEST(BandedOutput, RowsFromASourceGiveTheSameFileAsABufferEachRowMadeOnce) {
    const struct {
        const char* name;
        codecs::FileKind kind;
        codecs::ChannelLayout layout;
        std::uint32_t width, height;
    } cases[] = {
        {"tiff of many strips", codecs::FileKind::Tiff, codecs::ChannelLayout::Cmyk, 700, 1500},
        {"png of many bands", codecs::FileKind::Png, codecs::ChannelLayout::Rgba, 700, 1500},
        {"png of one row per band", codecs::FileKind::Png, codecs::ChannelLayout::Rgba, 200'000, 3},
        {"jpeg", codecs::FileKind::Jpeg, codecs::ChannelLayout::Cmyk, 300, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes pixels = fixtures::gradient(c.width, c.height, 4);
        codecs::OutputImage image;
        image.width = c.width;
        image.height = c.height;
        image.layout = c.layout;
        image.pixels = pixels;
        image.resolution = codecs::Resolution{300, 300};
        const auto options = codecs::cmyk_encode_options(90);
        auto from_buffer = codecs::encode_image(image, c.kind, options);
        ASSERT_TRUE(from_buffer.ok()) << from_buffer.error().text();

        // Four bytes per pixel for both CMYK and RGBA, so a row is width * 4 bytes.
        RecordingSource source{pixels, std::size_t(c.width) * 4, {}, {}};
        // With the pixel buffer emptied, the encoder has to draw every row from the source.
        image.pixels = {};
        image.rows = std::ref(source);
        auto from_rows = codecs::encode_image(image, c.kind, options);
        ASSERT_TRUE(from_rows.ok()) << from_rows.error().text();
        // Drawing rows from the source must produce a byte-for-byte identical file.
        EXPECT_TRUE(from_rows.value() == from_buffer.value());

        // After sorting by first row, the calls must tile rows 0..height with no gap or overlap,
        // so each row is requested exactly once.
        std::sort(source.calls.begin(), source.calls.end());
        std::uint32_t next = 0;
        for (const auto& [first, count] : source.calls) {
            EXPECT_EQ(first, next);
            next = first + count;
        }
        EXPECT_EQ(next, c.height);
    }
}

TEST(BandedOutput, ABandThatFailsBeforeItsTurnDoesNotLeaveTheNextWaiting) {
    for (const auto kind : {codecs::FileKind::Tiff, codecs::FileKind::Png}) {
        SCOPED_TRACE(kind == codecs::FileKind::Tiff ? "tiff" : "png");
        const std::uint32_t width = 700, height = 2000;
        codecs::OutputImage image;
        image.width = width;
        image.height = height;
        image.layout = kind == codecs::FileKind::Tiff ? codecs::ChannelLayout::Cmyk : codecs::ChannelLayout::Rgba;
        // turns orders the bands' reads; the test checks that a band failing before it calls take
        // does not leave later bands blocked in take.
        codecs::RowTurns turns;
        std::atomic<int> bands{0};
        image.rows = [&](std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
            // The second band fails before reading; the third waits for it.
            if (bands++ == 1) throw std::bad_alloc();
            turns.take(first, count, [&] { std::fill_n(out, std::size_t(count) * width * 4, 7); });
        };
        auto encoded = codecs::encode_image(image, kind, codecs::cmyk_encode_options(90));
        ASSERT_FALSE(encoded.ok());
        // The thrown bad_alloc must surface as an error with detail "not enough memory" rather
        // than a hang or a crash.
        EXPECT_EQ(encoded.error().detail, "not enough memory");
    }
}

TEST(BandedOutput, FilesWrittenAsRangesHoldEveryRangeInOrder) {
    fixtures::TempDir dir;
    std::vector<Bytes> parts;
    // Every seventh part is empty (including the first, i = 0); the others are i * 37 bytes of
    // noise seeded with i.
    for (int i = 0; i < 150; ++i) parts.push_back(i % 7 == 0 ? Bytes{} : fixtures::noise(std::size_t(i) * 37, i));
    std::vector<std::span<const std::uint8_t>> ranges(parts.begin(), parts.end());
    Bytes expected;
    for (const Bytes& part : parts) expected.insert(expected.end(), part.begin(), part.end());
    ASSERT_TRUE(codecs::write_file(dir / "ranges.bin", ranges).ok());
    EXPECT_TRUE(fixtures::read_bytes(dir / "ranges.bin") == expected);
    // Writing zero ranges to an existing path must leave the file empty, not keep its old
    // contents.
    ASSERT_TRUE(codecs::write_file(dir / "ranges.bin", std::span<const std::span<const std::uint8_t>>()).ok());
    EXPECT_TRUE(fixtures::read_bytes(dir / "ranges.bin").empty());
}

}  // namespace
