#pragma once
// RRDBNet compiled into oneDNN primitives for one tile size. The trunk lives
// in oneDNN's channel-blocked layout, in which the first k channels of a
// tensor are a prefix of its memory: each dense block's concatenation is one
// buffer that its convolutions read a growing prefix of and write their
// channels into, so nothing is copied. Residual sums and activations are
// fused into the convolutions.

#include <memory>
#include <string>
#include <vector>

#include "upscaler/src/Result.h"
#include "upscaler/src/RrdbNet.h"

namespace velmora::upscale {

class OnednnNetwork {
public:
    // Builds every primitive for tiles of height × width input pixels.
    // Refuses to build when oneDNN would run any step on its slow reference
    // kernels.
    static Result<std::unique_ptr<OnednnNetwork>> build(const RrdbNet& net, int height, int width);
    ~OnednnNetwork();

    int height() const;
    int width() const;
    // Planar RGB, 3 × height × width, values 0…1.
    float* input();
    // Planar RGB, 3 × 4·height × 4·width, not clamped.
    const float* output() const;

    Result<void> run();

    // "step: implementation" for every primitive, in order of execution.
    const std::vector<std::string>& implementations() const;

    struct State;

private:
    explicit OnednnNetwork(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace velmora::upscale
