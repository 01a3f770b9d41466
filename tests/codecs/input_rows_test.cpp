/*
 * Checks codecs::InputRows, which opens a file from bytes or a path and hands out its rows a few
 * at a time as RGB plus optional alpha. It is compared against codecs::prepare_input, which reads
 * the whole file at once. Each test gives both the same bytes and requires the same size, alpha,
 * profile and pixels. On failure the errors must match too: a bad header is refused at open, while
 * damage in the image data shows up through error() after reading. Hand-built PNGs control each
 * row's filter, the chunk layout and the damage byte by byte.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/image/input_rows.h"
#include "codecs/image/prepared_input.h"
#include "tests/support/image_fixtures.h"

namespace {

using fixtures::Bytes;

// Reads the whole picture through InputRows in uneven steps.
struct Read {
    // RGB at 3 bytes per pixel and alpha at 1 byte per pixel, both sized to the whole picture and
    // zeroed first.
    Bytes rgb, alpha;
};
Read read_in_steps(codecs::InputRows& input, std::vector<std::uint32_t> steps) {
    Read out;
    const std::size_t w = input.width();
    out.rgb.assign(std::size_t(input.height()) * w * 3, 0);
    out.alpha.assign(std::size_t(input.height()) * w, 0);
    std::uint32_t row = 0;
    for (std::size_t i = 0; row < input.height(); ++i) {
        // Steps repeat in a cycle, and the last step is clipped to the rows left. For 29 rows and
        // steps {1, 7, 3, 12}, the reads are 1, 7, 3, 12, 1 and then 5.
        const std::uint32_t n = std::min(steps[i % steps.size()], input.height() - row);
        // The alpha pointer is null when the file has no alpha, and the alpha buffer then stays
        // zero.
        input.read(n, out.rgb.data() + row * w * 3, input.has_alpha() ? out.alpha.data() + row * w : nullptr);
        row += n;
    }
    return out;
}

TEST(InputRows, GivesWhatTheWholeFileReaderGives) {
    const std::uint32_t w = 37, h = 29;
    Bytes rgba = fixtures::noise(std::size_t(w) * h * 4, 9);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"rgb png, read as it goes", fixtures::png({.width = w, .height = h, .pixels = fixtures::gradient(w, h, 3)})},
        {"rgba png, read as it goes",
         fixtures::png({.width = w, .height = h, .color = fixtures::PngColor::Rgba, .pixels = rgba})},
        {"rgba png with a profile", fixtures::png({.width = w,
                                                   .height = h,
                                                   .color = fixtures::PngColor::Rgba,
                                                   .pixels = rgba,
                                                   .icc = fixtures::srgb_icc()})},
        {"interlaced png, read whole",
         fixtures::png(
             {.width = w, .height = h, .color = fixtures::PngColor::Rgba, .pixels = rgba, .interlaced = true})},
        {"tiff, read whole", fixtures::tiff({.width = w, .height = h, .samples = 4, .pixels = rgba})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = codecs::prepare_input(c.file);
        ASSERT_TRUE(whole.ok()) << whole.error().text();
        // The row reader opens the same bytes, so any difference in size, alpha, profile or pixels
        // is a disagreement between the two readers.
        auto opened = codecs::InputRows::open(c.file);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        codecs::InputRows& input = opened.value();
        EXPECT_EQ(input.width(), whole->width);
        EXPECT_EQ(input.height(), whole->height);
        EXPECT_EQ(input.has_alpha(), whole->alpha.has_value());
        EXPECT_EQ(input.icc(), whole->icc);
        const Read read = read_in_steps(input, {1, 7, 3, 12});
        // Reading every row through the row reader must leave no recorded error.
        EXPECT_FALSE(input.error());
        EXPECT_TRUE(read.rgb == whole->rgb);
        if (whole->alpha) {
            EXPECT_TRUE(read.alpha == *whole->alpha);
        }
    }
}

// An 8-bit PNG made by hand, so that each row's filter type, the split of
// the image data into chunks and the damage are chosen by the test.
struct HandPng {
    std::uint32_t width = 0, height = 0;
    int channels = 3;
    Bytes pixels;
    // Row y is filtered with filters[y mod size], so one entry applies to all rows and a list
    // cycles.
    std::vector<std::uint8_t> filters;  // per row, repeated
    std::size_t idat_piece = 0;         // 0: one IDAT chunk
    bool chunk_between_idats = false;
    // bad_idat_crc damages every IDAT chunk after the first. bad_adler flips a bit in the last
    // byte of the zlib stream, which is part of its checksum. short_stream keeps the first half of
    // the compressed stream. extra_rows appends copies of rows 0 and 1.
    bool bad_idat_crc = false, bad_adler = false, short_stream = false, extra_rows = false;
    std::uint8_t bad_filter_row_type = 0;  // > 4 puts that type into row 1
};

// Writes a big-endian length, then the type and data, then zlib's CRC-32 over type and data, with
// its lowest bit flipped when bad_crc is set.
void put_chunk(Bytes& out, const char* type, const Bytes& data, bool bad_crc = false) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(data.size() >> shift));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    const std::uint32_t crc = std::uint32_t(crc32(0, typed.data(), uInt(typed.size()))) ^ (bad_crc ? 1u : 0u);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(crc >> shift));
}

Bytes hand_png(const HandPng& p) {
    const std::size_t bpp = std::size_t(p.channels), row_bytes = p.width * bpp;
    Bytes raw;
    const Bytes zeros(row_bytes, 0);
    for (std::uint32_t y = 0; y < p.height + (p.extra_rows ? 2 : 0); ++y) {
        const std::uint8_t* row = p.pixels.data() + std::size_t(y % p.height) * row_bytes;
        const std::uint8_t* prior = y ? row - row_bytes : zeros.data();
        // Row 0, and the first extra row (which wraps back to pixel row 0), are filtered against a
        // zero row.
        if (y % p.height == 0) prior = zeros.data();
        const std::uint8_t type = p.filters[y % p.filters.size()];
        // The unknown type only replaces row 1's type byte; its bytes are still filtered with the
        // real type.
        raw.push_back(y == 1 && p.bad_filter_row_type ? p.bad_filter_row_type : type);
        for (std::size_t i = 0; i < row_bytes; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            // Predictions for types 0 to 4 are none, left, up, the floored mean of left and up,
            // and Paeth. Stored bytes are the pixel minus the prediction, wrapped to 8 bits. For
            // Paeth with left 10, up 20 and upper-left 12, the distances are 8, 2 and 6, so up is
            // chosen.
            const int predicted[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            raw.push_back(std::uint8_t(row[i] - predicted[type]));
        }
    }
    // compress2 at level 6 writes a zlib stream into a compressBound-sized buffer, which is then
    // cut to the written length.
    Bytes stream(compressBound(uLong(raw.size())));
    uLongf size = uLongf(stream.size());
    EXPECT_EQ(compress2(stream.data(), &size, raw.data(), uLong(raw.size()), 6), Z_OK);
    stream.resize(size);
    if (p.bad_adler) stream.back() ^= 0x40;
    if (p.short_stream) stream.resize(stream.size() / 2);

    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    for (std::uint32_t v : {p.width, p.height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(std::uint8_t(v >> shift));
    // Bit depth 8 and colour type 6 for four channels, otherwise 2, followed by compression,
    // filter and interlace methods 0.
    for (std::uint8_t b : {8, p.channels == 4 ? 6 : 2, 0, 0, 0}) header.push_back(b);
    put_chunk(out, "IHDR", header);
    // With a piece size of 7, the stream goes out in 7-byte IDAT chunks, with a shorter last
    // chunk.
    const std::size_t piece = p.idat_piece ? p.idat_piece : stream.size();
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const Bytes data(stream.begin() + std::ptrdiff_t(at),
                         stream.begin() + std::ptrdiff_t(std::min(stream.size(), at + piece)));
        put_chunk(out, "IDAT", data, p.bad_idat_crc && at > 0);
        if (p.chunk_between_idats && at == 0) put_chunk(out, "tEXt", Bytes{'a', 0, 'b'});
    }
    put_chunk(out, "IEND", {});
    return out;
}

// The common PNG is inflated in one go and unfiltered as it is read; any
// file that way cannot take must come out as libpng reads it, damage and
// its words included.
TEST(InputRows, HandMadePngsReadAsLibpngReadsThem) {
    const std::uint32_t w = 23, h = 11;
    const Bytes rgb = fixtures::noise(std::size_t(w) * h * 3, 5), rgba = fixtures::noise(std::size_t(w) * h * 4, 6);
    auto rgb_png = [&](std::vector<std::uint8_t> filters) {
        return HandPng{.width = w, .height = h, .channels = 3, .pixels = rgb, .filters = std::move(filters)};
    };
    auto rgba_png = [&](std::vector<std::uint8_t> filters) {
        return HandPng{.width = w, .height = h, .channels = 4, .pixels = rgba, .filters = std::move(filters)};
    };
    std::vector<std::pair<std::string, HandPng>> cases;
    // Every filter type is tried alone on both RGB and RGBA before the mixed and damaged variants.
    for (std::uint8_t type = 0; type <= 4; ++type) {
        cases.emplace_back("rgb, filter " + std::to_string(type), rgb_png({type}));
        cases.emplace_back("rgba, filter " + std::to_string(type), rgba_png({type}));
    }
    cases.emplace_back("every filter in turn", rgb_png({4, 3, 2, 1, 0}));
    HandPng split = rgba_png({4, 1, 3});
    split.idat_piece = 7;
    cases.emplace_back("image data in many chunks", split);
    HandPng between = split;
    between.chunk_between_idats = true;
    cases.emplace_back("a chunk between the image data chunks", between);
    HandPng crc = split;
    crc.bad_idat_crc = true;
    cases.emplace_back("an image data chunk fails its CRC", crc);
    HandPng adler = rgb_png({2, 4});
    adler.bad_adler = true;
    cases.emplace_back("the stream fails its check", adler);
    HandPng cut = rgb_png({1, 4});
    cut.short_stream = true;
    cases.emplace_back("the stream ends early", cut);
    HandPng extra = rgb_png({1, 4});
    extra.extra_rows = true;
    cases.emplace_back("the stream holds more rows", extra);
    HandPng filter = rgba_png({3});
    filter.bad_filter_row_type = 5;
    cases.emplace_back("an unknown filter type", filter);

    for (const auto& [name, recipe] : cases) {
        SCOPED_TRACE(name);
        const Bytes file = hand_png(recipe);
        auto whole = codecs::prepare_input(file);
        auto opened = codecs::InputRows::open(file);
        // The header is intact in every hand-made file, so opening must succeed even where the
        // data is damaged.
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        const Read read = read_in_steps(opened.value(), {3, 1, 5});
        // When the whole-file reader fails, the row reader must hold the identical error after
        // being read to the end.
        if (!whole.ok()) {
            ASSERT_TRUE(opened->error());
            EXPECT_EQ(*opened->error(), whole.error());
            continue;
        }
        EXPECT_FALSE(opened->error()) << opened->error()->text();
        EXPECT_TRUE(read.rgb == whole->rgb);
        if (whole->alpha) {
            EXPECT_TRUE(read.alpha == *whole->alpha);
        }
    }
}

TEST(InputRows, RefusesAndFailsWithTheWholeFileReadersMessages) {
    const Bytes good = fixtures::png({.width = 256, .height = 256, .pixels = fixtures::noise(256 * 256 * 3, 4)});
    const struct {
        const char* name;
        Bytes file;
    } refused[] = {
        {"empty", {}},
        {"not a picture", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"16-bit", fixtures::png({.bit_depth = 16, .pixels = Bytes(4 * 3 * 6, 7)})},
        {"gray", fixtures::png({.color = fixtures::PngColor::Gray})},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 20)},
    };
    // Bad input, unsupported 16-bit or gray PNGs, and a cut header are all refused at open with
    // the whole-file reader's error.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        auto whole = codecs::prepare_input(c.file);
        auto opened = codecs::InputRows::open(c.file);
        ASSERT_FALSE(whole.ok());
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error(), whole.error());
    }

    // Cut inside the image data: the header opens, the rows fail later with
    // the same error, and every later row comes back white.
    const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    auto whole = codecs::prepare_input(cut);
    ASSERT_FALSE(whole.ok());
    // Runs twice: once reading each remaining row, and once calling drain() for the rest. Either
    // way, error() must end up holding the whole-file error.
    for (bool drain : {false, true}) {
        SCOPED_TRACE(drain ? "drained" : "read");
        auto opened = codecs::InputRows::open(cut);
        ASSERT_TRUE(opened.ok());
        codecs::InputRows& input = opened.value();
        Bytes rgb(256 * 3);
        // The first row lies within the kept half of the file, so it reads without error.
        input.read(1, rgb.data(), nullptr);
        EXPECT_FALSE(input.error());
        if (drain) {
            input.drain();
        } else {
            // Each row overwrites the same buffer, so afterwards it holds the last row, which must
            // be all 255.
            for (int row = 1; row < 256; ++row) input.read(1, rgb.data(), nullptr);
            EXPECT_EQ(rgb, Bytes(256 * 3, 255));
        }
        ASSERT_TRUE(input.error());
        EXPECT_EQ(*input.error(), whole.error());
    }
}

TEST(InputRows, ReadsFilesAndReportsThoseThatCannotBeRead) {
    fixtures::TempDir dir;
    const Bytes file = fixtures::png({.width = 5, .height = 4});
    fixtures::write_bytes(dir / "in.png", file);
    auto opened = codecs::InputRows::open(dir / "in.png");
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->width(), 5u);
    auto missing = codecs::InputRows::open(dir / "missing.png");
    ASSERT_FALSE(missing.ok());
    // read_failed carries the system's message for the failed open, both for a missing file and
    // for a directory.
    EXPECT_EQ(missing.error(), codecs::ImageError::read_failed("No such file or directory"));
    auto folder = codecs::InputRows::open(dir.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), codecs::ImageError::read_failed("Is a directory"));
}

}  // namespace
