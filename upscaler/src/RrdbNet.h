#pragma once
// RRDBNet, the ×4 network of the Real-ESRGAN x4plus models: a first
// convolution, a trunk of residual-in-residual dense blocks, a trunk
// convolution added back onto the first features, two nearest-neighbour ×2
// enlargements each followed by a convolution, and two final convolutions.

#include <array>
#include <string>
#include <vector>

#include "upscaler/src/NcnnParam.h"
#include "upscaler/src/Result.h"

namespace velmora::upscale {

// 3×3, stride 1, one pixel of zero padding, with bias.
struct Conv3x3 {
    int inputs = 0;
    int outputs = 0;
    bool leaky = false;  // LeakyReLU after the bias
    float slope = 0.0f;
    std::vector<float> weights;  // [outputs][inputs][3][3]
    std::vector<float> bias;     // [outputs]
};

// x1 = conv1(x), x2 = conv2(x ‖ x1), … x5 = conv5(x ‖ x1 ‖ … ‖ x4);
// out = scale · x5 + x.
struct DenseBlock {
    std::array<Conv3x3, 5> convs;
};

// out = scale · dense3(dense2(dense1(x))) + x.
struct ResidualBlock {
    std::array<DenseBlock, 3> dense;
};

struct RrdbNet {
    int features = 0;  // channels of the trunk
    int growth = 0;    // channels each dense convolution adds
    float residual_scale = 0.0f;
    Conv3x3 first;
    std::vector<ResidualBlock> trunk;
    Conv3x3 trunk_conv;
    Conv3x3 up1;  // after the first ×2
    Conv3x3 up2;  // after the second ×2
    Conv3x3 high_res;
    Conv3x3 last;
};

// Recognises the network in a parsed model and moves the weights in.
// `weights[i]` and `biases[i]` belong to graph.layers[i] (empty for layers
// without them).
Result<RrdbNet> recognise_rrdbnet(const NcnnGraph& graph, std::vector<std::vector<float>>& weights,
                                  std::vector<std::vector<float>>& biases);

// Reads "<dir>/<name>.param" and "<dir>/<name>.bin".
Result<RrdbNet> load_model(const std::string& dir, const std::string& name);

}  // namespace velmora::upscale
