/*
 * Evaluates an RRDBNet directly on planar fp32 tensors, as the reference for the program's output.
 * reference_rrdbnet chains the helpers in this order: a first convolution, residual blocks of
 * dense blocks, and a trunk convolution added to the first features. Then come two
 * nearest-neighbour doublings, each with a convolution, and two convolutions at full size. Every
 * helper returns a new tensor and leaves its inputs unchanged.
 */
#include "ReferenceNetwork.h"

namespace velmora::upscale::testing {
namespace {

Planes zeros(int channels, int height, int width) {
    return Planes{channels, height, width, std::vector<float>(std::size_t(channels) * height * width, 0.0f)};
}

// A 3×3 convolution with zero padding: each output starts at its bias, and taps that fall outside
// the picture add nothing, so output size equals input size. Weights are read as
// [output][input][ky][kx]. Leaky activation, when set, multiplies negatives by slope after the
// whole sum.
Planes conv(const Conv3x3& c, const Planes& in) {
    Planes out = zeros(c.outputs, in.height, in.width);
    for (int o = 0; o < c.outputs; ++o) {
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x) out.at(o, y, x) = c.bias[std::size_t(o)];
        for (int i = 0; i < c.inputs; ++i)
            for (int ky = 0; ky < 3; ++ky)
                for (int kx = 0; kx < 3; ++kx) {
                    const float w = c.weights[((std::size_t(o) * c.inputs + i) * 3 + ky) * 3 + kx];
                    for (int y = 0; y < in.height; ++y) {
                        const int sy = y + ky - 1;
                        if (sy < 0 || sy >= in.height) continue;
                        for (int x = 0; x < in.width; ++x) {
                            const int sx = x + kx - 1;
                            if (sx >= 0 && sx < in.width) out.at(o, y, x) += w * in.at(i, sy, sx);
                        }
                    }
                }
    }
    if (c.leaky)
        for (float& v : out.values) v = v < 0.0f ? v * c.slope : v;
    return out;
}

// Planes stores whole channels one after another, so appending value arrays joins channels. All
// parts must share height and width, and parts must not be empty.
Planes concat(const std::vector<const Planes*>& parts) {
    int channels = 0;
    for (const Planes* p : parts) channels += p->channels;
    Planes out = zeros(channels, parts[0]->height, parts[0]->width);
    std::size_t at = 0;
    for (const Planes* p : parts) {
        std::copy(p->values.begin(), p->values.end(), out.values.begin() + std::ptrdiff_t(at));
        at += p->values.size();
    }
    return out;
}

// scale · a + b
Planes scaled_sum(float scale, const Planes& a, const Planes& b) {
    // Copying b supplies the shape; a must hold as many values as b.
    Planes out = b;
    for (std::size_t i = 0; i < out.values.size(); ++i) out.values[i] = scale * a.values[i] + b.values[i];
    return out;
}

// Each input pixel fills a 2×2 block; output (5, 3) reads input (2, 1).
Planes nearest_x2(const Planes& in) {
    Planes out = zeros(in.channels, in.height * 2, in.width * 2);
    for (int c = 0; c < in.channels; ++c)
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) out.at(c, y, x) = in.at(c, y / 2, x / 2);
    return out;
}

Planes dense_block(const DenseBlock& block, float scale, const Planes& x) {
    // Reserving room for all five results keeps the pointers placed in parts valid; a reallocation
    // would leave them dangling.
    std::vector<Planes> grown;
    grown.reserve(5);
    std::vector<const Planes*> parts{&x};
    // Convolution k reads x joined with outputs 0 to k−1; only the fifth output is scaled and
    // added to x.
    for (int k = 0; k < 5; ++k) {
        grown.push_back(conv(block.convs[std::size_t(k)], concat(parts)));
        parts.push_back(&grown.back());
    }
    return scaled_sum(scale, grown.back(), x);
}

}  // namespace

Planes reference_rrdbnet(const RrdbNet& net, const Planes& input) {
    const Planes features = conv(net.first, input);
    Planes trunk = features;
    for (const ResidualBlock& block : net.trunk) {
        Planes x = trunk;
        for (const DenseBlock& dense : block.dense) x = dense_block(dense, net.residual_scale, x);
        trunk = scaled_sum(net.residual_scale, x, trunk);
    }
    // Scale 1 matches the plain BinaryOp sum in the generated model files.
    const Planes body = scaled_sum(1.0f, conv(net.trunk_conv, trunk), features);
    const Planes up1 = conv(net.up1, nearest_x2(body));
    const Planes up2 = conv(net.up2, nearest_x2(up1));
    return conv(net.last, conv(net.high_res, up2));
}

}  // namespace velmora::upscale::testing
