// Time to cut the subjects out of pictures of the sizes the application sees,
// each run starting the model program afresh, so model loading is included.
#include <benchmark/benchmark.h>

#include "GeneratedScenes.h"
#include "Velmora/BackgroundRemover/BackgroundRemover.h"
#include "Velmora/platform/Bundle.h"

using namespace velmora;

static void BM_RemoveBackground(benchmark::State& state) {
    Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR));
    const int side = int(state.range(0));
    const QImage picture = scenes::twoObjects(side, side, scenes::Background::gradient).picture;
    for (auto _ : state) benchmark::DoNotOptimize(BackgroundRemover::removeBackground(picture));
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_RemoveBackground)->Arg(1024)->Arg(2560)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
