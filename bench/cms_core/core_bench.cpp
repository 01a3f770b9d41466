// Reader and interpolation costs: parsing a LUT-based CMYK profile, the
// three- and four-input CLUT kernels and curve inversion by table search.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "cms/clut.h"
#include "cms/curve.h"
#include "cms/profile.h"

namespace {

// A file that is missing or unreadable yields an empty vector and no error. The caller checks for
// that.
std::vector<uint8_t> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BM_ParseDefaultCmyk(benchmark::State& state) {
    const auto bytes = read_file("/usr/share/color/icc/ghostscript/default_cmyk.icc");
    if (bytes.empty()) {
        state.SkipWithError("default_cmyk.icc is not installed");
        return;
    }
    for (auto _ : state) {
        auto r = cms::parse_profile(bytes);
        benchmark::DoNotOptimize(r);
    }
    // Reported as the bytes parsed per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseDefaultCmyk);

cms::Clut ramp_lattice(std::vector<uint32_t> grid, uint32_t outputs) {
    // Each output copies one input, cycling through the inputs: out[c] = x[c mod inputs] × 0.9 +
    // 0.05. Values therefore stay within 0.05 to 0.95; for example, 0.5 becomes 0.5.
    return cms::Clut::sample(std::move(grid), outputs, [](std::span<const float> x, std::span<float> out) {
        for (std::size_t c = 0; c < out.size(); ++c) out[c] = x[c % x.size()] * 0.9f + 0.05f;
    });
}

void BM_ClutEval(benchmark::State& state) {
    const auto inputs = std::size_t(state.range(0));
    // Four inputs get 17 points per axis (83,521 nodes) and the others get 33. Three inputs give
    // 35,937 nodes, and five give 39,135,393 nodes, each node with four outputs.
    const cms::Clut clut = ramp_lattice(std::vector<uint32_t>(inputs, inputs == 4 ? 17 : 33), 4);
    // Sixteen slots cover every input count tried. Slots past the fifth are zero.
    float in[16] = {0.13f, 0.57f, 0.91f, 0.33f, 0.5f}, out[16];
    for (auto _ : state) {
        in[0] += 1e-7f;  // keep the loop from folding
        clut.eval(in, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ClutEval)->Arg(1)->Arg(3)->Arg(4)->Arg(5);

void BM_TableInverse(benchmark::State& state) {
    // These are the sRGB transfer curve's parameters in parametric form 3: gamma 2.4 with the
    // linear segment below 0.04045.
    const cms::Curve srgb = cms::Curve::parametric(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0, 0});
    // The curve is resampled into a 4096-entry table, so eval_inverse has to search a table rather
    // than invert a formula.
    const cms::Curve table = cms::Curve::from_table(srgb.sample(4096));
    double y = 0.0;
    for (auto _ : state) {
        // A step of 0.000244 is about 1/4096, so y sweeps 0 to 1 in about 4100 iterations and then
        // starts again at 0.
        y = y >= 1.0 ? 0.0 : y + 0.000244;
        benchmark::DoNotOptimize(table.eval_inverse(y));
    }
}
BENCHMARK(BM_TableInverse);

}  // namespace

BENCHMARK_MAIN();
