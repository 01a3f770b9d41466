// apply_rgb8 over an A4 print (2516 × 3543) beside LittleCMS's 8-bit
// transform of the same picture and profiles, and compile_transform.
//
//   cms_transform_bench --benchmark_filter=Lattice
//
// Single-threaded runs execute inside a one-thread task arena, so the
// chunked code path is the same as with the pool.

#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "cms/transform.h"

namespace {

// The A4 print with bleed at 300 dpi: 8,914,188 pixels.
constexpr int kWidth = 2516, kHeight = 3543;
// System profile paths. load exits the program if any of them is missing.
constexpr const char* kSrgb = "/usr/share/color/icc/ghostscript/srgb.icc";
constexpr const char* kCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
constexpr const char* kRgb = "/usr/share/color/icc/colord/AdobeRGB1998.icc";

// Smooth gradients with a little noise: photo-like, no long runs of equal
// pixels that a one-entry cache could exploit.
const std::vector<uint8_t>& picture() {
    // Built once and shared. Each pixel advances a linear congruential generator, and the top four
    // bits of the seed give noise from −8 to 7. Red and green add the noise and blue subtracts it.
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(std::size_t(kWidth) * kHeight * 3);
        uint32_t seed = 12345;
        std::size_t i = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 28) - 8;
                p[i++] = uint8_t(std::clamp(x * 255 / kWidth + noise, 0, 255));
                p[i++] = uint8_t(std::clamp(y * 255 / kHeight + noise, 0, 255));
                p[i++] = uint8_t(std::clamp((x + y) * 255 / (kWidth + kHeight) - noise, 0, 255));
            }
        }
        return p;
    }();
    return pixels;
}

// Any failure, including a missing file read as zero bytes, prints the path and exits with status
// 1.
cms::Profile load(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto p = cms::parse_profile(bytes);
    if (!p) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    return std::move(p).value();
}

// Relative colorimetric with the last build_pipeline flag false. A build failure exits with status
// 1.
cms::Pipeline pipeline(const char* src, const char* dst) {
    auto p = cms::build_pipeline(load(src), load(dst), cms::RenderingIntent::RelativeColorimetric, false);
    if (!p) {
        std::fprintf(stderr, "cannot build %s -> %s\n", src, dst);
        std::exit(1);
    }
    return std::move(p).value();
}

void run_ours(benchmark::State& state, const char* dst, std::size_t stride, bool single) {
    const cms::Transform t = cms::compile_transform(pipeline(kSrgb, dst));
    const auto& src = picture();
    // The output has one stride-sized slot per input pixel: 35,656,752 bytes at stride 4 and
    // 26,742,564 at stride 3.
    std::vector<uint8_t> out(src.size() / 3 * stride);
    // A one-thread arena keeps the same chunked path on a single worker. Automatic uses the whole
    // pool.
    tbb::task_arena arena(single ? 1 : tbb::task_arena::automatic);
    for (auto _ : state) {
        // Running inside the arena confines apply_rgb8's parallel work to that arena's threads.
        arena.execute([&] { cms::apply_rgb8(t, src, out, stride); });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// The LittleCMS counterpart uses the same source profile, intent and picture, with no transform
// flags. Profiles and transform are released only after the loop.
void run_lcms(benchmark::State& state, const char* dst, cmsUInt32Number out_format, std::size_t stride) {
    cmsHPROFILE in = cmsOpenProfileFromFile(kSrgb, "r");
    cmsHPROFILE out_profile = cmsOpenProfileFromFile(dst, "r");
    cmsHTRANSFORM xf = cmsCreateTransform(in, TYPE_RGB_8, out_profile, out_format, INTENT_RELATIVE_COLORIMETRIC, 0);
    const auto& src = picture();
    std::vector<uint8_t> out(src.size() / 3 * stride);
    for (auto _ : state) {
        // The count is in pixels, not bytes.
        cmsDoTransform(xf, src.data(), out.data(), cmsUInt32Number(kWidth) * kHeight);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    cmsDeleteTransform(xf);
    cmsCloseProfile(in);
    cmsCloseProfile(out_profile);
}

// Stride 4 with the CMYK profile exercises the lattice path. The stride-3 Adobe RGB variants below
// exercise the shaper-matrix path.
void BM_Lattice_Ours_1Thread(benchmark::State& s) { run_ours(s, kCmyk, 4, true); }
void BM_Lattice_Ours_Pool(benchmark::State& s) { run_ours(s, kCmyk, 4, false); }
void BM_Lattice_LittleCms(benchmark::State& s) { run_lcms(s, kCmyk, TYPE_CMYK_8, 4); }
void BM_ShaperMatrix_Ours_1Thread(benchmark::State& s) { run_ours(s, kRgb, 3, true); }
void BM_ShaperMatrix_Ours_Pool(benchmark::State& s) { run_ours(s, kRgb, 3, false); }
void BM_ShaperMatrix_LittleCms(benchmark::State& s) { run_lcms(s, kRgb, TYPE_RGB_8, 3); }

void BM_Lattice_Compile(benchmark::State& state) {
    const cms::Pipeline p = pipeline(kSrgb, kCmyk);
    // This compiles in the default arena, so it may use the whole pool. The one-thread variant
    // below pins it to one worker.
    for (auto _ : state) benchmark::DoNotOptimize(cms::compile_transform(p));
}

void BM_Lattice_Compile_1Thread(benchmark::State& state) {
    const cms::Pipeline p = pipeline(kSrgb, kCmyk);
    tbb::task_arena arena(1);
    for (auto _ : state) arena.execute([&] { benchmark::DoNotOptimize(cms::compile_transform(p)); });
}

void BM_Lattice_BuildPipeline(benchmark::State& state) {
    const cms::Profile src = load(kSrgb), dst = load(kCmyk);
    for (auto _ : state)
        benchmark::DoNotOptimize(cms::build_pipeline(src, dst, cms::RenderingIntent::RelativeColorimetric, true));
}

}  // namespace

// Every benchmark is timed in wall-clock milliseconds, so pool and single-thread runs compare
// directly.
BENCHMARK(BM_Lattice_Ours_1Thread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lattice_Ours_Pool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lattice_LittleCms)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShaperMatrix_Ours_1Thread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShaperMatrix_Ours_Pool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShaperMatrix_LittleCms)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lattice_Compile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lattice_Compile_1Thread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lattice_BuildPipeline)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
