/*
 * Loads an ncnn model, a .param description plus a .bin of weights, and recognises it as an
 * RRDBNet ×4 whose convolutions own their weights. load_model reads both files and collects each
 * convolution's weights and bias in layer order. recognise_rrdbnet then walks the graph backwards
 * from its single output: the last and high-resolution convolutions, two enlargement convolutions
 * each behind a nearest ×2 Interp, the long-skip sum, then residual blocks from last to first,
 * each made of three five-convolution dense blocks. GraphWalker moves weights out as it goes and
 * records the layers it used. That record makes a convolution met twice, or never reached, fail.
 * check_net finally checks every channel count.
 */
#include "upscaler/src/RrdbNet.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "upscaler/src/NcnnWeights.h"

namespace velmora::upscale {
namespace {

// Larger than any model file we ship by far; a wrong path to a huge file
// fails early instead of filling memory.
constexpr std::uintmax_t kMaxModelFileBytes = std::uintmax_t(1) << 30;

Error not_rrdbnet(const std::string& why) { return Error{"the model is not an RRDBNet ×4 network: " + why}; }

// Walks the graph backwards from its output. Split layers only fan a blob
// out, so blobs are compared by the blob they split from.
class GraphWalker {
public:
    // Maps each blob to the index of the layer that outputs it. If two layers output the same
    // blob, the later one wins.
    GraphWalker(const NcnnGraph& graph, std::vector<std::vector<float>>& weights,
                std::vector<std::vector<float>>& biases)
        : graph_(graph), weights_(weights), biases_(biases) {
        for (std::size_t i = 0; i < graph.layers.size(); ++i)
            for (const std::string& out : graph.layers[i].outputs) producer_[out] = i;
    }

    // Climbs through single-input Split layers until the blob comes from another layer type or
    // from no layer at all. All branches of one split therefore share a root.
    std::string root(std::string blob) const {
        for (;;) {
            const NcnnLayer* layer = made_by(blob);
            if (!layer || layer->type != "Split" || layer->inputs.size() != 1) return blob;
            blob = layer->inputs[0];
        }
    }

    // The layer making `blob`, looking through splits.
    const NcnnLayer* source(const std::string& blob) const { return made_by(root(blob)); }

    Result<const NcnnLayer*> source_of_type(const std::string& blob, const std::string& type) const {
        const NcnnLayer* layer = source(blob);
        if (!layer || layer->type != type) return not_rrdbnet("expected a " + type + " layer making \"" + blob + "\"");
        return layer;
    }

    // The convolution making `blob`, with its weights moved out.
    Result<Conv3x3> conv(const std::string& blob, bool leaky) {
        Result<const NcnnLayer*> found = source_of_type(blob, "Convolution");
        if (!found) return found.error();
        const NcnnLayer& layer = **found;
        const std::string where = "convolution \"" + layer.name + "\"";
        // Each number(id, fallback) reads an ncnn Convolution parameter, with fallbacks that
        // follow ncnn: 11 falls back to 1, 12 to 2, 13 to 3, 14 and 15 to 4, and 16 to 14. A layer
        // giving only 1=3 and 4=1 therefore passes as a 3×3 convolution with stride 1, dilation 1
        // and one pixel of padding on every side. It must also have 5=1 (bias), and 8, 18 and 19
        // must be 0.
        const int kernel = int(layer.number(1, 0));
        const int pad = int(layer.number(4, 0));
        if (layer.inputs.size() != 1 || kernel != 3 || layer.number(11, kernel) != 3 || layer.number(2, 1) != 1 ||
            layer.number(12, layer.number(2, 1)) != 1 || layer.number(3, 1) != 1 ||
            layer.number(13, layer.number(3, 1)) != 1 || pad != 1 || layer.number(14, pad) != 1 ||
            layer.number(15, pad) != 1 || layer.number(16, layer.number(14, pad)) != 1 || layer.number(18, 0) != 0 ||
            layer.number(5, 0) != 1 || layer.number(8, 0) != 0 || layer.number(19, 0) != 0)
            return not_rrdbnet(where + " is not a 3×3 convolution with bias and one pixel of padding");
        Conv3x3 c;
        c.outputs = int(layer.number(0, 0));
        const double weight_count = layer.number(6, 0);
        // fmod checks that the weight count divides by outputs × 9. With 64 outputs, 36864 weights
        // give 36864 / 576 = 64 inputs, while 36865 is refused.
        if (c.outputs <= 0 || weight_count <= 0 || std::fmod(weight_count, c.outputs * 9.0) != 0)
            return not_rrdbnet(where + " has inconsistent sizes");
        c.inputs = int(weight_count / (c.outputs * 9.0));
        const int activation = int(layer.number(9, 0));
        // Activation 2 is LeakyReLU and needs its slope as the single value of parameter 10.
        // Activation 1 sets leaky without a slope, so c.slope keeps its initial value.
        if (activation == 2) {
            const auto it = layer.params.find(10);
            if (it == layer.params.end() || it->second.numbers.size() != 1)
                return not_rrdbnet(where + " has a LeakyReLU without its slope");
            c.leaky = true;
            c.slope = float(it->second.numbers[0]);
        } else if (activation == 1) {
            c.leaky = true;
        } else if (activation != 0) {
            return not_rrdbnet(where + " has an activation other than (Leaky)ReLU");
        }
        // The caller states whether this position takes an activation, so a graph with the
        // activation on the wrong convolution is refused.
        if (c.leaky != leaky) return not_rrdbnet(where + (leaky ? " lacks" : " has") + " an activation");
        // The index comes from the layer's address, which works because made_by returns pointers
        // into graph_.layers.
        const std::size_t index = std::size_t(&layer - graph_.layers.data());
        // A convolution reached twice would already have had its weights moved out. used_ also
        // feeds all_weights_used.
        if (!used_.insert(index).second) return not_rrdbnet(where + " is used twice");
        c.weights = std::move(weights_[index]);
        c.bias = std::move(biases_[index]);
        return c;
    }

    // Scale of the branch and the two summed blobs (branch first) of the
    // residual sum making `blob`.
    struct Sum {
        float scale;
        std::string branch, identity;
    };
    // Eltwise operation 1 is a sum, and parameter 1 holds its coefficients, 1 and 1 when absent.
    // The side with coefficient 1 is the identity. For example, coefficients 0.2 and 1 give scale
    // 0.2 with inputs[0] as the branch. With 1 and 1, inputs[0] is taken as the branch at scale 1.
    Result<Sum> residual_sum(const std::string& blob) const {
        Result<const NcnnLayer*> found = source_of_type(blob, "Eltwise");
        if (!found) return found.error();
        const NcnnLayer& layer = **found;
        if (layer.inputs.size() != 2 || layer.number(0, 1) != 1)
            return not_rrdbnet("\"" + layer.name + "\" is not a sum of two blobs");
        std::vector<double> coefficients{1.0, 1.0};
        if (const auto it = layer.params.find(1); it != layer.params.end()) coefficients = it->second.numbers;
        if (coefficients.size() != 2) return not_rrdbnet("\"" + layer.name + "\" has bad coefficients");
        if (coefficients[1] == 1.0) return Sum{float(coefficients[0]), layer.inputs[0], layer.inputs[1]};
        if (coefficients[0] == 1.0) return Sum{float(coefficients[1]), layer.inputs[1], layer.inputs[0]};
        return not_rrdbnet("\"" + layer.name + "\" adds no unscaled identity");
    }

    // Accepts only an Interp with resize type 1 (nearest), both scales 2 and no fixed output size.
    // It returns the blob being enlarged.
    Result<std::string> upsample_input(const std::string& blob) const {
        Result<const NcnnLayer*> found = source_of_type(blob, "Interp");
        if (!found) return found.error();
        const NcnnLayer& layer = **found;
        if (layer.inputs.size() != 1 || layer.number(0, 0) != 1 || layer.number(1, 1) != 2 || layer.number(2, 1) != 2 ||
            layer.number(3, 0) != 0 || layer.number(4, 0) != 0)
            return not_rrdbnet("\"" + layer.name + "\" is not a nearest-neighbour ×2 enlargement");
        return layer.inputs[0];
    }

    // Called after the whole walk. Any Convolution that conv() never took means the graph holds
    // more than the recognised network.
    bool all_weights_used() const {
        for (std::size_t i = 0; i < graph_.layers.size(); ++i)
            if (graph_.layers[i].type == "Convolution" && !used_.count(i)) return false;
        return true;
    }

private:
    const NcnnLayer* made_by(const std::string& blob) const {
        const auto it = producer_.find(blob);
        return it == producer_.end() ? nullptr : &graph_.layers[it->second];
    }

    const NcnnGraph& graph_;
    std::vector<std::vector<float>>& weights_;
    std::vector<std::vector<float>>& biases_;
    std::map<std::string, std::size_t> producer_;
    std::set<std::size_t> used_;
};

// An `expected` of 0 means no scale has been seen yet, so the first scale sets it. Every later
// scale must equal it, and a scale not above zero, NaN included, is refused. Residual and dense
// blocks share one value, so 0.2 throughout passes, but 0.2 mixed with 0.3 does not.
Result<void> check_scale(float scale, float& expected) {
    if (expected == 0.0f) expected = scale;
    if (scale != expected || !(scale > 0.0f)) return not_rrdbnet("residual scales differ");
    return {};
}

// The dense block whose sum makes `blob`; `input` receives its input blob.
Result<DenseBlock> dense_block(GraphWalker& walker, const std::string& blob, float& scale, std::string& input) {
    Result<GraphWalker::Sum> sum = walker.residual_sum(blob);
    if (!sum) return sum.error();
    if (Result<void> r = check_scale(sum->scale, scale); !r) return r.error();
    input = walker.root(sum->identity);
    DenseBlock block;
    std::string feeds = sum->branch;  // the blob convolution k makes
    // Walks from the fifth convolution, which has no activation, back to the first. Conv k's input
    // must be a Concat of k + 1 parts starting with the block input, and its last part is what
    // conv k − 1 made. For k = 2 the Concat holds x, x1 and x2, and feeds becomes x2 for conv 1.
    for (int k = 4; k >= 0; --k) {
        Result<Conv3x3> conv = walker.conv(feeds, k != 4);
        if (!conv) return conv.error();
        // conv k reads x ‖ x1 ‖ … ‖ xk: a concatenation, or x itself for k = 0.
        const std::string conv_input = walker.source(feeds)->inputs[0];
        block.convs[std::size_t(k)] = std::move(*conv);
        if (k == 0) {
            if (walker.root(conv_input) != input)
                return not_rrdbnet("a dense block's first convolution reads another blob");
            break;
        }
        Result<const NcnnLayer*> concat = walker.source_of_type(conv_input, "Concat");
        if (!concat) return concat.error();
        const std::vector<std::string>& parts = (*concat)->inputs;
        // Concat parameter 0 is the axis, and 0 joins along the channels.
        if (parts.size() != std::size_t(k) + 1 || (*concat)->number(0, 0) != 0 || walker.root(parts[0]) != input)
            return not_rrdbnet("\"" + (*concat)->name + "\" does not join a dense block's features");
        feeds = parts[std::size_t(k)];
    }
    return block;
}

Result<void> check_channels(const Conv3x3& c, int inputs, int outputs, const char* what) {
    if (c.inputs != inputs || c.outputs != outputs)
        return not_rrdbnet(std::string(what) + " has " + std::to_string(c.inputs) + "→" + std::to_string(c.outputs) +
                           " channels, expected " + std::to_string(inputs) + "→" + std::to_string(outputs));
    return {};
}

// f is the channel count of the features and g the growth, the channels each of the first four
// dense convolutions adds. Dense conv k reads f + k·g channels and makes g, except the fifth,
// which makes f again. With f = 64 and g = 32 the fifth reads 64 + 4·32 = 192. The first mismatch
// stops every later check.
Result<void> check_net(const RrdbNet& net) {
    const int f = net.features, g = net.growth;
    if (f <= 0 || g <= 0) return not_rrdbnet("no channels");
    Result<void> r = check_channels(net.first, 3, f, "the first convolution");
    for (const ResidualBlock& block : net.trunk)
        for (const DenseBlock& dense : block.dense)
            for (int k = 0; k < 5 && r; ++k)
                r = check_channels(dense.convs[std::size_t(k)], f + k * g, k == 4 ? f : g, "a dense convolution");
    if (r) r = check_channels(net.trunk_conv, f, f, "the trunk convolution");
    if (r) r = check_channels(net.up1, f, f, "the first enlargement convolution");
    if (r) r = check_channels(net.up2, f, f, "the second enlargement convolution");
    if (r) r = check_channels(net.high_res, f, f, "the high-resolution convolution");
    if (r) r = check_channels(net.last, f, 3, "the last convolution");
    return r;
}

// The size is checked before any bytes are read, so a path to a huge file fails without
// allocating.
Result<std::string> read_file(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return Error{"cannot read the model file " + path + ": " + ec.message()};
    if (size > kMaxModelFileBytes) return Error{"the model file " + path + " is too large"};
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return Error{"cannot read the model file " + path};
    return bytes;
}

}  // namespace

Result<RrdbNet> recognise_rrdbnet(const NcnnGraph& graph, std::vector<std::vector<float>>& weights,
                                  std::vector<std::vector<float>>& biases) {
    GraphWalker walker(graph, weights, biases);
    std::set<std::string> consumed;
    std::string data;
    // Collects every blob some layer reads. A blob that is made but never read is an output, and
    // there must be exactly one.
    for (const NcnnLayer& layer : graph.layers) {
        consumed.insert(layer.inputs.begin(), layer.inputs.end());
        if (layer.type == "Input") {
            if (!data.empty() || layer.outputs.size() != 1) return not_rrdbnet("it needs exactly one input");
            data = layer.outputs[0];
        }
    }
    std::string output;
    for (const NcnnLayer& layer : graph.layers)
        for (const std::string& blob : layer.outputs)
            if (!consumed.count(blob)) {
                if (!output.empty()) return not_rrdbnet("it has more than one output");
                output = blob;
            }
    if (data.empty() || output.empty()) return not_rrdbnet("it has no input or no output");

    RrdbNet net;
    Result<Conv3x3> last = walker.conv(output, false);
    if (!last) return last.error();
    net.last = std::move(*last);
    // conv() has already required exactly one input, so inputs[0] exists.
    std::string blob = walker.source(output)->inputs[0];
    Result<Conv3x3> high_res = walker.conv(blob, true);
    if (!high_res) return high_res.error();
    net.high_res = std::move(*high_res);
    blob = walker.source(blob)->inputs[0];
    // Walks up2 first and then up1. Each convolution must read a nearest ×2 Interp, whose input
    // becomes the blob for the next step.
    for (Conv3x3* up : {&net.up2, &net.up1}) {
        Result<Conv3x3> c = walker.conv(blob, true);
        if (!c) return c.error();
        *up = std::move(*c);
        Result<std::string> before = walker.upsample_input(walker.source(blob)->inputs[0]);
        if (!before) return before.error();
        blob = *before;
    }

    // features + trunk_conv(trunk): the side whose convolution reads the
    // input is the first features.
    Result<const NcnnLayer*> add = walker.source_of_type(blob, "BinaryOp");
    if (!add) return add.error();
    // BinaryOp operation 0 is an addition, and parameter 1 must be 0, so both operands are blobs
    // rather than a scalar.
    if ((*add)->inputs.size() != 2 || (*add)->number(0, 0) != 0 || (*add)->number(1, 0) != 0)
        return not_rrdbnet("\"" + (*add)->name + "\" is not a sum of two blobs");
    std::string features = (*add)->inputs[0], trunk = (*add)->inputs[1];
    const auto reads_input = [&](const std::string& b) {
        const NcnnLayer* l = walker.source(b);
        return l && l->type == "Convolution" && l->inputs.size() == 1 && walker.root(l->inputs[0]) == data;
    };
    // Either operand may be the first features. reads_input picks the side whose convolution reads
    // the network input, swapping the two if needed.
    if (!reads_input(features)) std::swap(features, trunk);
    if (!reads_input(features)) return not_rrdbnet("the first features do not come from the input");
    Result<Conv3x3> first = walker.conv(features, false);
    if (!first) return first.error();
    net.first = std::move(*first);
    // From here `features` is a root, so the trunk walk can stop on it even when Splits lie in
    // between.
    features = walker.root(features);
    Result<Conv3x3> trunk_conv = walker.conv(trunk, false);
    if (!trunk_conv) return trunk_conv.error();
    net.trunk_conv = std::move(*trunk_conv);

    blob = walker.root(walker.source(trunk)->inputs[0]);
    // Each pass peels one residual block off the end of the trunk and inserts it at the front, so
    // net.trunk ends up in input order. Its three dense blocks are chained: each block's input
    // must be what the block before it made, and the first block's input must equal the residual
    // sum's identity.
    while (blob != features) {
        Result<GraphWalker::Sum> outer = walker.residual_sum(blob);
        if (!outer) return outer.error();
        if (Result<void> r = check_scale(outer->scale, net.residual_scale); !r) return r.error();
        ResidualBlock block;
        std::string inner = outer->branch;
        for (int d = 2; d >= 0; --d) {
            std::string input;
            Result<DenseBlock> dense = dense_block(walker, inner, net.residual_scale, input);
            if (!dense) return dense.error();
            block.dense[std::size_t(d)] = std::move(*dense);
            inner = input;
        }
        blob = walker.root(outer->identity);
        if (inner != blob) return not_rrdbnet("a residual block's sum adds another blob than its input");
        net.trunk.insert(net.trunk.begin(), std::move(block));
    }
    if (net.trunk.empty()) return not_rrdbnet("it has no residual blocks");
    if (!walker.all_weights_used()) return not_rrdbnet("it has convolutions outside the network");
    // features and growth come from the first convolution and the first dense convolution.
    // check_net then holds every other convolution to these two numbers.
    net.features = net.first.outputs;
    net.growth = net.trunk[0].dense[0].convs[0].outputs;
    if (Result<void> r = check_net(net); !r) return r.error();
    return net;
}

// Reads name.param and name.bin from `dir`. Weights are taken in layer order, so each
// Convolution's data must follow the previous one's in the .bin without gaps.
Result<RrdbNet> load_model(const std::string& dir, const std::string& name) {
    const std::string base = dir + "/" + name;
    Result<std::string> text = read_file(base + ".param");
    if (!text) return text.error();
    Result<NcnnGraph> graph = parse_ncnn_param(*text);
    if (!graph) return Error{base + ".param: " + graph.error().message};
    Result<std::string> bytes = read_file(base + ".bin");
    if (!bytes) return bytes.error();

    static const std::set<std::string> known{"Input",   "Convolution", "Split", "Concat",
                                             "Eltwise", "BinaryOp",    "Interp"};
    NcnnWeights reader({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    std::vector<std::vector<float>> weights(graph->layers.size()), biases(graph->layers.size());
    for (std::size_t i = 0; i < graph->layers.size(); ++i) {
        const NcnnLayer& layer = graph->layers[i];
        if (!known.count(layer.type)) return Error{base + ".param: unsupported layer type \"" + layer.type + "\""};
        if (layer.type != "Convolution") continue;
        // Parameter 6 is the weight count and 0 the output count. Both must be bounded and the
        // count whole before conversion to size_t, and NaN fails every comparison.
        const double count = layer.number(6, 0), outputs = layer.number(0, 0);
        if (!(count > 0 && count < 1e9 && outputs > 0 && outputs < 1e6 && count == std::floor(count)))
            return Error{base + ".param: convolution \"" + layer.name + "\" has bad sizes"};
        Result<std::vector<float>> w = reader.tagged(std::size_t(count));
        if (!w) return Error{base + ".bin: " + w.error().message};
        weights[i] = std::move(*w);
        // A bias of `outputs` values follows the weights only when parameter 5 is nonzero.
        if (layer.number(5, 0) != 0) {
            Result<std::vector<float>> b = reader.plain(std::size_t(outputs));
            if (!b) return Error{base + ".bin: " + b.error().message};
            biases[i] = std::move(*b);
        }
    }
    // Leftover bytes mean the .bin holds more than the .param describes.
    if (reader.remaining() != 0)
        return Error{base + ".bin: damaged model weights: the file is longer than its description"};
    // recognise_rrdbnet moves the weights out of these vectors into the returned network.
    Result<RrdbNet> net = recognise_rrdbnet(*graph, weights, biases);
    if (!net) return Error{base + ".param: " + net.error().message};
    return net;
}

}  // namespace velmora::upscale
