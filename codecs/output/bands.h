#pragma once
// Work split into bands of rows that the writers process in parallel, each
// starting in row order: a row source that decodes as it goes is then never
// asked for a band far ahead of the one it is reading.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "codecs/output/output_image.h"

namespace codecs {

// Runs work(band) for 0 … bands − 1 on the work pool. Bands are started in
// increasing order; nested parallel work inside a band never picks up
// another band, so a band waiting for its turn cannot block the one before.
void for_each_band_in_order(std::size_t bands, const std::function<void(std::size_t band)>& work);

// The rows of an image as a source: its own source, or copies from `pixels`.
RowSource row_source_of(const OutputImage& image, std::size_t channels);

}  // namespace codecs
