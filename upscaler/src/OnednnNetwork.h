#pragma once
// RRDBNet compiled into oneDNN primitives for one tile size. The trunk lives
// in oneDNN's channel-blocked layout, in which the first k channels of a
// tensor are a prefix of its memory: each dense block's concatenation is one
// buffer that its convolutions read a growing prefix of and write their
// channels into, so nothing is copied. Residual sums and activations are
// fused into the convolutions.
//
// In bf16 the trunk's dense buffers and the enlarging steps hold bf16; the
// first convolution, the first features (the long skip) and the last
// convolution's result stay fp32, and every convolution accumulates and
// adds its residuals in fp32 before storing.

#include <memory>
#include <string>
#include <vector>

#include "upscaler/src/Precision.h"
#include "upscaler/src/Result.h"
#include "upscaler/src/RrdbNet.h"

namespace velmora::upscale {

// The part of a window whose enlargement is wanted, in window pixels.
struct Region {
    int top = 0, left = 0, height = 0, width = 0;
};

class OnednnNetwork {
public:
    // Builds every primitive for windows of height × width input pixels
    // whose enlargement is wanted for `wanted` (the whole window when
    // empty). The trunk sees the whole window, for context; the enlarging
    // steps, which need 2 pixels around what they enlarge, run only over the
    // wanted part, in pieces of at most `piece` pixels a side, so their
    // 16-times-larger activations stay small. Refuses to build when oneDNN
    // would run any step on its slow reference kernels.
    static Result<std::unique_ptr<OnednnNetwork>> build(const RrdbNet& net, int height, int width, Region wanted = {},
                                                        int piece = 96, Precision precision = Precision::fp32);
    ~OnednnNetwork();

    int height() const;
    int width() const;
    Region wanted() const;
    // Planar RGB, 3 × height × width, values 0…1.
    float* input();
    // Planar RGB of the wanted part, 3 × 4·wanted.height × 4·wanted.width,
    // not clamped.
    const float* output() const;

    Result<void> run();
    // A run whose wanted part, of the size given when built, starts at
    // (top, left) of the window.
    Result<void> run(int top, int left);

    // "step: implementation" for every primitive, in order of execution.
    const std::vector<std::string>& implementations() const;

    struct State;

private:
    explicit OnednnNetwork(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace velmora::upscale
