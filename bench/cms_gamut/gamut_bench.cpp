// The colour work of `velink proof` on a 1600 × 1131 picture, step by step:
// soft-proof compile and conversion, gamut pipelines, the difference grid and
// the single-threaded pixel check.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "cms/builtin.h"
#include "cms/gamut.h"
#include "cms/transform.h"

namespace {

// 1600 × 1131 = 1,809,600 pixels.
constexpr std::size_t kWidth = 1600, kHeight = 1131, kPixels = kWidth * kHeight;

const cms::Profile& srgb() { return cms::builtin_profile(cms::BuiltinProfile::Srgb); }
const cms::Profile& coated() { return cms::builtin_profile(cms::BuiltinProfile::CoatedCmyk); }

// Smooth gradients with noise: a photo's mix of in- and out-of-gamut colours.
const std::vector<std::uint8_t>& picture() {
    // Built once on the first call and shared by every benchmark after it. The fixed seed gives
    // the same picture on each run.
    static const std::vector<std::uint8_t> rgb = [] {
        std::vector<std::uint8_t> p(kPixels * 3);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (std::size_t y = 0; y < kHeight; ++y)
            for (std::size_t x = 0; x < kWidth; ++x) {
                // Red ramps across, green ramps down and blue ramps along the diagonal. Each
                // channel then gets its own noise in −12…12, clamped to 0…255.
                const int base[3] = {int(x * 255 / kWidth), int(y * 255 / kHeight),
                                     int((x + y) * 255 / (kWidth + kHeight))};
                for (int c = 0; c < 3; ++c)
                    p[(y * kWidth + x) * 3 + c] = std::uint8_t(std::clamp(base[c] + noise(random), 0, 255));
            }
        return p;
    }();
    return rgb;
}

void SoftProofCompile(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration both builds and compiles the pipeline; value() assumes the build
        // succeeded.
        auto pipeline = cms::soft_proof_pipeline(srgb(), coated(), cms::RenderingIntent::RelativeColorimetric);
        benchmark::DoNotOptimize(cms::compile_transform(std::move(pipeline).value()));
    }
}
BENCHMARK(SoftProofCompile)->Unit(benchmark::kMillisecond);

void SoftProofApply(benchmark::State& state) {
    auto pipeline = cms::soft_proof_pipeline(srgb(), coated(), cms::RenderingIntent::RelativeColorimetric);
    const cms::Transform transform = cms::compile_transform(std::move(pipeline).value());
    // The output holds four bytes per pixel, matching the stride of 4 passed to apply_rgb8.
    std::vector<std::uint8_t> proof(kPixels * 4);
    for (auto _ : state) cms::apply_rgb8(transform, picture(), proof, 4);
    state.SetItemsProcessed(state.iterations() * kPixels);
}
// Wall-clock time is used rather than CPU time.
BENCHMARK(SoftProofApply)->Unit(benchmark::kMillisecond)->UseRealTime();

void GamutGrid(benchmark::State& state) {
    const auto pipelines = cms::gamut_pipelines(srgb(), coated());
    // The pipelines are built once outside the loop, so only the grid is timed.
    for (auto _ : state) benchmark::DoNotOptimize(cms::delta_e_grid(pipelines.value()));
}
BENCHMARK(GamutGrid)->Unit(benchmark::kMillisecond);

void GamutCheckPixels(benchmark::State& state) {
    const auto pipelines = cms::gamut_pipelines(srgb(), coated());
    // Pipelines and grid are prepared once. Only the per-pixel check into a four-byte-per-pixel
    // mask is timed.
    const auto grid = cms::delta_e_grid(pipelines.value());
    std::vector<std::uint8_t> mask(kPixels * 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            cms::gamut_check(picture(), {}, pipelines.value(), grid, cms::kDefaultGamutThreshold, mask));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(GamutCheckPixels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
