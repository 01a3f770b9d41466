/*
 * Builds a tiny RRDBNet as the text of an ncnn .param file and the bytes of its .bin file, with
 * random weights from a seeded generator. make_model calls Builder in network order. Each Builder
 * call appends one Layer record and, for a convolution, that layer's weight data to the byte
 * buffer, so the .bin holds weights in the same order as the layers. Each call returns the name of
 * its new output blob, which later calls take as input. param_text runs last and inserts the Split
 * layers that fan out blobs read by several layers.
 */
#include "ModelFiles.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace velmora::upscale::testing {
namespace {

// One line of the .param file: its type, its name, the blobs it reads and makes, and the parameter
// text written after them.
struct Layer {
    std::string type, name;
    std::vector<std::string> inputs, outputs;
    std::string params;
};

// Converts to IEEE half precision by rebiasing the exponent from 127 to 15 and keeping the top 10
// mantissa bits. Values too small for a normal half exponent become signed zero, and values too
// large become infinity. Example: 1.0f has bits 0x3F800000, exponent 127 − 127 + 15 = 15 and
// mantissa 0, giving 0x3C00.
std::uint16_t float_to_half(float value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent <= 0) return std::uint16_t(sign);  // small weights flush to zero
    if (exponent >= 31) return std::uint16_t(sign | 0x7C00u);
    // Adding half of the 13 dropped bits rounds to nearest. If the carry reaches bit 23 the
    // mantissa overflowed, so the next line returns the next exponent with an empty mantissa.
    mantissa += 0x1000u;  // round to nearest
    if (mantissa & 0x800000u) return std::uint16_t(sign | std::uint32_t(exponent + 1) << 10);
    return std::uint16_t(sign | std::uint32_t(exponent) << 10 | mantissa >> 13);
}

// Collects the layers and weight bytes of one network. Layers must be added in evaluation order,
// starting with input, because every name and each convolution's storage choice depend on how many
// layers came before.
class Builder {
public:
    explicit Builder(std::uint32_t seed) : random_(seed) {}

    // Adds a 3×3 convolution from `inputs` to `outputs` channels, with optional leaky activation,
    // and returns its output blob name. Its .bin part is a tag word, then inputs·outputs·9
    // weights, then padding, then one fp32 bias per output. Weights are uniform within
    // ±1.5/√(inputs·9); with 16 inputs the bound is 1.5/12 = 0.125.
    std::string conv(const std::string& input, int inputs, int outputs, bool leaky) {
        const std::string out = numbered("c");
        std::ostringstream params;
        params << "0=" << outputs << " 1=3 4=1 5=1 6=" << inputs * outputs * 9;
        if (leaky) params << " 9=2 -23310=1,2.000000e-01";
        layers_.push_back({"Convolution", numbered("Conv_"), {input}, {out}, params.str()});
        // The first convolution is stored in fp32, the rest in fp16, as
        // both tags occur in ncnn files.
        const bool fp16 = layers_.size() > 2;
        // With Input at index 0, the first convolution leaves the count at 2, so it writes the
        // zero tag and fp32 weights. Every later convolution writes the other tag and halves.
        append_u32(fp16 ? 0x01306B47u : 0u);
        std::uniform_real_distribution<float> weight(-1.0f, 1.0f);
        const float spread = 1.5f / std::sqrt(float(inputs * 9));
        for (int i = 0; i < inputs * outputs * 9; ++i) {
            const float w = weight(random_) * spread;
            if (fp16) {
                const std::uint16_t h = float_to_half(w);
                // Halves are stored low byte first, the same order append_u32 uses.
                bin_.push_back(std::uint8_t(h));
                bin_.push_back(std::uint8_t(h >> 8));
            } else {
                append_u32(std::bit_cast<std::uint32_t>(w));
            }
        }
        // An odd number of halves leaves the buffer 2 bytes off a 4-byte boundary, and two zero
        // bytes restore it before the biases. Example: 3 inputs and 3 outputs give 81 halves, 162
        // bytes, padded to 164.
        if (fp16 && (inputs * outputs * 9) % 2) bin_.insert(bin_.end(), 2, 0);
        // Biases always stay fp32 and within ±0.05, and they are drawn after all of this layer's
        // weights.
        for (int o = 0; o < outputs; ++o) append_u32(std::bit_cast<std::uint32_t>(weight(random_) * 0.05f));
        return out;
    }

    // Adds a two-input sum and returns its blob. For "Eltwise" the parameter text carries the
    // coefficient `scale` for `branch` and 1 for `identity`, giving scale·branch + identity; any
    // other type gets no parameter text. Example: add("Eltwise", c, x, 0.2f) gives 0.2·c + x.
    std::string add(const std::string& type, const std::string& branch, const std::string& identity, float scale) {
        const std::string out = numbered("s");
        std::ostringstream params;
        if (type == "Eltwise") params << "0=1 -23301=2," << scale << ",1.000000e+00";
        layers_.push_back({type, numbered("Add_"), {branch, identity}, {out}, params.str()});
        return out;
    }

    // Joins `parts` in the given order; no parameter text is written.
    std::string concat(const std::vector<std::string>& parts) {
        const std::string out = numbered("j");
        layers_.push_back({"Concat", numbered("Concat_"), parts, {out}, ""});
        return out;
    }

    // Adds an Interp layer; make_model places one at each of the network's two doublings.
    std::string upsample(const std::string& input) {
        const std::string out = numbered("u");
        layers_.push_back({"Interp", numbered("Resize_"), {input}, {out}, "0=1 1=2.000000e+00 2=2.000000e+00"});
        return out;
    }

    // Must be the first call, because conv's fp32/fp16 choice counts this layer. The blob named
    // here is what the first convolution reads.
    void input(const std::string& blob) { layers_.push_back({"Input", "input.1", {}, {blob}, "0=3 1=0 2=0"}); }

    // Every blob read more than once is fanned out by a Split layer right
    // after the layer making it, as ncnn's converter writes it.
    std::string param_text() const {
        // Counts the readers of each blob; only blobs read more than once get a Split.
        std::map<std::string, int> readers;
        for (const Layer& l : layers_)
            for (const std::string& in : l.inputs) ++readers[in];
        std::map<std::string, int> handed_out;
        std::vector<Layer> out;
        int splits = 0;
        // Layers are taken by value, so renaming inputs leaves layers_ untouched and param_text
        // can run again with the same result.
        for (Layer l : layers_) {
            // Each reader of a shared blob takes the next numbered copy in layer order. Example: a
            // blob x read by three layers becomes x_splitncnn_0, _1 and _2, handed to the first,
            // second and third reader.
            for (std::string& in : l.inputs)
                if (readers[in] > 1) in += "_splitncnn_" + std::to_string(handed_out[in]++);
            out.push_back(l);
            for (const std::string& made : l.outputs) {
                if (readers[made] <= 1) continue;
                // The Split comes right after its producer, before any reader, and has one output
                // per reader.
                Layer split{"Split", "splitncnn_" + std::to_string(splits++), {made}, {}, ""};
                for (int k = 0; k < readers[made]; ++k)
                    split.outputs.push_back(made + "_splitncnn_" + std::to_string(k));
                out.push_back(split);
            }
        }
        // The blob count sums every layer's outputs, Split copies included. Each blob name is made
        // by exactly one layer.
        std::size_t blobs = 0;
        for (const Layer& l : out) blobs += l.outputs.size();
        std::ostringstream text;
        // The second header line holds the layer and blob counts.
        text << "7767517\n" << out.size() << " " << blobs << "\n";
        for (const Layer& l : out) {
            text << l.type << " " << l.name << " " << l.inputs.size() << " " << l.outputs.size();
            for (const std::string& b : l.inputs) text << " " << b;
            for (const std::string& b : l.outputs) text << " " << b;
            // Layers without parameters, such as Concat and Split, end after their blob names.
            if (!l.params.empty()) text << " " << l.params;
            text << "\n";
        }
        return text.str();
    }

    std::vector<std::uint8_t> bin() const { return bin_; }

private:
    // Built by appending: GCC 12 warns falsely on literal + to_string.
    std::string numbered(const char* prefix) const {
        std::string name(prefix);
        // Runs before the layer is pushed, so both names made for one layer share a number, for
        // example blob c5 and layer Conv_5.
        name += std::to_string(layers_.size());
        return name;
    }

    // Writes little-endian, low byte first.
    void append_u32(std::uint32_t v) {
        for (int k = 0; k < 4; ++k) bin_.push_back(std::uint8_t(v >> (8 * k)));
    }

    // One generator feeds every weight and bias, so the order of the draws fixes every value.
    std::mt19937 random_;
    std::vector<Layer> layers_;
    std::vector<std::uint8_t> bin_;
};

}  // namespace

// Wires the RRDBNet in the order the reference evaluation runs it. Each dense block feeds four
// leaky convolutions with its input joined to all earlier outputs, so their input widths grow by
// `growth`. With 16 and 16 they read 16, 32, 48 and 64 channels, and a fifth convolution maps 80
// back to 16. Three dense blocks form one residual block, and each step is added back at scale
// 0.2.
ModelFiles make_model(const ModelShape& shape) {
    const int f = shape.features, g = shape.growth;
    Builder b(shape.seed);
    b.input("data");
    const std::string features = b.conv("data", 3, f, false);
    std::string trunk = features;
    for (int block = 0; block < shape.blocks; ++block) {
        std::string x = trunk;
        for (int d = 0; d < 3; ++d) {
            std::vector<std::string> parts{x};
            for (int k = 0; k < 4; ++k) {
                const std::string in = k == 0 ? x : b.concat(parts);
                parts.push_back(b.conv(in, f + k * g, g, true));
            }
            x = b.add("Eltwise", b.conv(b.concat(parts), f + 4 * g, f, false), x, 0.2f);
        }
        // The residual block's result is 0.2·x plus the block's input.
        trunk = b.add("Eltwise", x, trunk, 0.2f);
    }
    // The trunk convolution's output is added to the first features at scale 1. After that come
    // two doublings, each followed by a leaky convolution, then a leaky convolution at full size
    // and a plain convolution to 3 channels.
    std::string x = b.add("BinaryOp", features, b.conv(trunk, f, f, false), 1.0f);
    x = b.conv(b.upsample(x), f, f, true);
    x = b.conv(b.upsample(x), f, f, true);
    x = b.conv(x, f, f, true);
    b.conv(x, f, 3, false);
    return {b.param_text(), b.bin()};
}

// Writes both files in binary mode as dir/name.param and dir/name.bin.
void write_model(const ModelFiles& files, const std::filesystem::path& dir, const std::string& name) {
    std::ofstream(dir / (name + ".param"), std::ios::binary) << files.param;
    std::ofstream bin(dir / (name + ".bin"), std::ios::binary);
    bin.write(reinterpret_cast<const char*>(files.bin.data()), std::streamsize(files.bin.size()));
}

}  // namespace velmora::upscale::testing
