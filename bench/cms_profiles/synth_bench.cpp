// Synthesis of the default printer profile (target: under 5 s on two cores)
// and the pieces its time goes into.

#include <benchmark/benchmark.h>

#include <optional>

#include "cms/builtin.h"
#include "cms/gamut_boundary.h"
#include "cms/ink_solver.h"
#include "cms/printer_model.h"
#include "cms/synth.h"
#include "cms/write.h"

namespace {

void BM_SynthesizeCoatedCmyk(benchmark::State& state) {
    for (auto _ : state) {
        // Each timed iteration covers synthesis and serialising the profile to bytes. There are
        // only three iterations, measured in wall time.
        auto bytes = cms::write_profile(cms::synthesize_coated_cmyk());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_SynthesizeCoatedCmyk)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ModelLab(benchmark::State& state) {
    double c = 0.0;
    for (auto _ : state) {
        // Cyan steps by 0.001 from 0 to just past 1, then wraps. The other three inks stay fixed.
        c = c > 1.0 ? 0.0 : c + 0.001;
        benchmark::DoNotOptimize(cms::model_lab(c, 0.4, 0.2, 0.1));
    }
}
BENCHMARK(BM_ModelLab);

void BM_Separate(benchmark::State& state) {
    const cms::LabColor targets[] = {{50, 20, -30}, {80, -60, 70}, {20, 0, 0}, {95, 5, 40}};
    std::size_t i = 0;
    // The four targets are cycled in turn, so no single colour dominates the timing. No second
    // argument is given.
    for (auto _ : state) benchmark::DoNotOptimize(cms::separate(targets[i++ % 4], std::nullopt));
}
BENCHMARK(BM_Separate)->Unit(benchmark::kMicrosecond);

void BM_GamutBoundary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(cms::GamutBoundary::compute().l_min);
}
BENCHMARK(BM_GamutBoundary)->Unit(benchmark::kMillisecond);

void BM_BuiltinFirstUseStoredCmyk(benchmark::State& state) {
    // Taking the returned reference's address gives DoNotOptimize something to keep, so the lookup
    // call is not removed.
    for (auto _ : state) benchmark::DoNotOptimize(&cms::builtin_profile(cms::BuiltinProfile::CoatedCmyk));
}
BENCHMARK(BM_BuiltinFirstUseStoredCmyk);

}  // namespace

BENCHMARK_MAIN();
