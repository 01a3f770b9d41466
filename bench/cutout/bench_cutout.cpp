// Time to cut the subjects out of pictures of the sizes the application sees.
#include <benchmark/benchmark.h>

#include "GeneratedScenes.h"
#include "Velmora/BackgroundRemover/BackgroundRemover.h"

using namespace velmora;

static void BM_RemoveBackground(benchmark::State& state) {
    const int side = int(state.range(0));
    const QImage picture = scenes::twoObjects(side, side, scenes::Background::gradient).picture;
    for (auto _ : state) benchmark::DoNotOptimize(BackgroundRemover::removeBackground(picture));
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_RemoveBackground)->Arg(800)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
