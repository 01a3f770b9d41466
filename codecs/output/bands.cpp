#include "codecs/output/bands.h"

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace codecs {

void for_each_band_in_order(std::size_t bands, const std::function<void(std::size_t band)>& work) {
    if (bands == 0) return;
    const std::size_t workers =
        std::min<std::size_t>(bands, std::size_t(std::max(1, tbb::this_task_arena::max_concurrency())));
    std::atomic<std::size_t> next{0};
    // Each worker takes the next band when it is free; a worker the pool
    // never gets round to starting simply takes no band.
    tbb::parallel_for(
        std::size_t(0), workers,
        [&](std::size_t) {
            for (std::size_t band = next++; band < bands; band = next++)
                tbb::this_task_arena::isolate([&] { work(band); });
        },
        tbb::simple_partitioner());
}

RowSource row_source_of(const OutputImage& image, std::size_t channels) {
    if (image.rows) return image.rows;
    const std::size_t row_bytes = std::size_t(image.width) * channels;
    return [pixels = image.pixels, row_bytes](std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
        std::memcpy(out, pixels.data() + std::size_t(first) * row_bytes, std::size_t(count) * row_bytes);
    };
}

}  // namespace codecs
