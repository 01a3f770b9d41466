#pragma once
// Streams an 8-bit RGB or RGBA PNG row by row into an open file, so that a
// large result never has to be held whole.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "upscaler/src/Result.h"

namespace velmora::upscale {

class PngRowWriter {
public:
    PngRowWriter();
    ~PngRowWriter();

    Result<void> start(std::FILE* file, int width, int height, int channels);
    // `count` rows of width × channels bytes each.
    Result<void> write_rows(const std::uint8_t* rows, int count);
    Result<void> finish();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace velmora::upscale
