// Time to cut the subjects out of pictures of the sizes the application sees,
// each run starting the model program afresh, so model loading is included.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "GeneratedScenes.h"
#include "Velmora/BackgroundRemover/BackgroundRemover.h"
#include "Velmora/platform/Bundle.h"

using namespace velmora;

static void BM_RemoveBackground(benchmark::State& state) {
    Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR));
    const int side = int(state.range(0));
    const QImage picture = scenes::twoObjects(side, side, scenes::Background::gradient).picture;
    const auto childCpu = [] {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    };
    const double before = childCpu();
    for (auto _ : state) benchmark::DoNotOptimize(BackgroundRemover::removeBackground(picture));
    state.SetItemsProcessed(state.iterations() * side * side);
    // On a shared machine the wall time says little alone: the model
    // program's own CPU time and peak memory go beside it.
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    state.counters["model_cpu_s"] = (childCpu() - before) / double(state.iterations());
    state.counters["model_peak_MiB"] = double(children.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_RemoveBackground)->Arg(1024)->Arg(2560)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
