// Encoders and decoders at print size: an A4 page at 300 dpi with bleed
// (2516 × 3543) and a proof-sized picture (1600 × 1131).

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "codecs/image/decode.h"
#include "codecs/output/encode.h"
#include "codecs/tiff/lzw_encoder.h"
#include "tests/support/image_fixtures.h"

namespace {

constexpr std::uint32_t kA4W = 2516, kA4H = 3543;

// Smooth, photo-like content with a little grain, so that LZW and deflate
// see the statistics of a real picture rather than flat colour or noise.
std::vector<std::uint8_t> photo_like(std::uint32_t w, std::uint32_t h, int channels) {
    std::vector<std::uint8_t> out(std::size_t(w) * h * std::size_t(channels));
    std::uint32_t seed = 12345;
    std::size_t i = 0;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const double v = 128 + 60 * std::sin(x * 0.004 * (c + 1) + y * 0.003) +
                                 50 * std::cos(y * 0.006 * (c + 2) - x * 0.002) + double(seed >> 29);
                out[i++] = std::uint8_t(std::clamp(v, 0.0, 255.0));
            }
    return out;
}

const std::vector<std::uint8_t>& a4_cmyk() {
    static const auto pixels = photo_like(kA4W, kA4H, 4);
    return pixels;
}

codecs::OutputImage image_of(std::uint32_t w, std::uint32_t h, codecs::ChannelLayout layout,
                             const std::vector<std::uint8_t>& pixels) {
    codecs::OutputImage image;
    image.width = w;
    image.height = h;
    image.layout = layout;
    image.pixels = pixels;
    image.resolution = codecs::Resolution{300, 300};
    return image;
}

void BM_CmykTiffA4(benchmark::State& state) {
    const auto image = image_of(kA4W, kA4H, codecs::ChannelLayout::Cmyk, a4_cmyk());
    std::size_t size = 0;
    for (auto _ : state) {
        auto file = codecs::encode_image(image, codecs::FileKind::Tiff, codecs::cmyk_encode_options(95));
        size = file->size();
        benchmark::DoNotOptimize(file);
    }
    state.counters["MB_out"] = double(size) / 1e6;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(a4_cmyk().size()));
}
BENCHMARK(BM_CmykTiffA4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on one thread: what the strip parallelism buys.
void BM_CmykTiffA4OneThread(benchmark::State& state) {
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    BM_CmykTiffA4(state);
}
BENCHMARK(BM_CmykTiffA4OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same strips through libtiff's LZW coder with the same predictor, one
// thread, written to a temporary file.
void BM_LibtiffLzwA4Reference(benchmark::State& state) {
    const auto& pixels = a4_cmyk();
    const auto path = std::filesystem::temp_directory_path() / "velmora-bench-libtiff.tif";
    std::vector<std::uint8_t> row(std::size_t(kA4W) * 4);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kA4W);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kA4H);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 100);
        for (std::uint32_t y = 0; y < kA4H; ++y) {
            // libtiff applies the predictor in place: give it a copy of each row.
            std::copy_n(pixels.data() + std::size_t(y) * kA4W * 4, row.size(), row.begin());
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
        TIFFClose(tif);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}
BENCHMARK(BM_LibtiffLzwA4Reference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CmykJpegA4(benchmark::State& state) {
    const auto image = image_of(kA4W, kA4H, codecs::ChannelLayout::Cmyk, a4_cmyk());
    for (auto _ : state) {
        auto file = codecs::encode_image(image, codecs::FileKind::Jpeg, codecs::cmyk_encode_options(95));
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_CmykJpegA4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProofPng(benchmark::State& state) {
    static const auto pixels = photo_like(1600, 1131, 4);
    const auto image = image_of(1600, 1131, codecs::ChannelLayout::Rgba, pixels);
    for (auto _ : state) {
        auto file = codecs::encode_image(image, codecs::FileKind::Png, codecs::EncodeOptions{});
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_ProofPng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeRgbPngA4(benchmark::State& state) {
    static const auto file = fixtures::png({.width = kA4W, .height = kA4H, .pixels = photo_like(kA4W, kA4H, 3)});
    for (auto _ : state) {
        auto decoded = codecs::decode_image(file);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodeRgbPngA4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The LZW coder alone over the A4 strips as the CMYK TIFF writer cuts them
// (100 rows, horizontal differencing by pixel), on one thread. Its own copy
// of the picture: libtiff differences the rows it is given in place, so the
// shared one is not the same picture after the libtiff reference has run.
void BM_LzwStripsA4OneThread(benchmark::State& state) {
    static const auto pixels = photo_like(kA4W, kA4H, 4);
    const std::size_t row_bytes = std::size_t(kA4W) * 4;
    constexpr std::size_t kStripRows = 100;
    std::vector<std::uint8_t> strip;
    std::size_t compressed = 0;
    for (auto _ : state) {
        compressed = 0;
        for (std::size_t row = 0; row < kA4H; row += kStripRows) {
            const std::size_t rows = std::min(kStripRows, std::size_t(kA4H) - row);
            strip.clear();
            codecs::lzw_encode_rows(pixels.data() + row * row_bytes, row_bytes, rows, 4, strip);
            compressed += strip.size();
            benchmark::DoNotOptimize(strip.data());
        }
    }
    state.counters["ratio"] = double(compressed) / double(pixels.size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}
BENCHMARK(BM_LzwStripsA4OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
