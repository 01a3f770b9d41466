/*
 * Builds and runs an image-enlarging network described by RrdbNet on oneDNN's CPU engine, for a
 * window size fixed at build time. Building picks a channel-blocked layout with a fast
 * convolution. It then records two ordered lists of primitives with their bound buffers: the
 * trunk, which covers the whole window, and the head, which enlarges one fixed-size piece ×4.
 * run() executes the trunk once, then for each piece copies its trunk pixels into the head input,
 * runs the head, and copies the pixels that piece delivers into the planar output of the wanted
 * part. All buffers are allocated during building and reused by every run, and any step for which
 * oneDNN offers only its reference kernel makes building fail.
 */
#include "upscaler/src/OnednnNetwork.h"

#include <oneapi/dnnl/dnnl.hpp>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>

namespace velmora::upscale {

using dnnl::memory;
using Tag = memory::format_tag;
using Type = memory::data_type;

namespace {

// A primitive and the buffers bound to its arguments. run() executes the steps in the order they
// were recorded.
struct Step {
    dnnl::primitive primitive;
    std::unordered_map<int, memory> args;
};

// out = scale · out + identity, fused after a convolution.
struct Residual {
    float scale;
    memory identity;
};

memory::desc planar_desc(int channels, int height, int width) {
    return memory::desc({1, channels, height, width}, memory::data_type::f32, Tag::nchw);
}

// Only f32 and bf16 occur here, so every other type is taken as 2 bytes.
std::size_t element_size(Type type) { return type == Type::f32 ? 4 : 2; }

// The test is a substring check on oneDNN's implementation description string.
bool is_reference(const std::string& implementation) { return implementation.find("ref") != std::string::npos; }

// Pixels of trunk output read around a piece of the wanted part: the
// enlarging steps see 1¼ input pixels around every output pixel (one
// convolution at twice the size, three at four times).
constexpr int kHeadHalo = 2;

// One axis of the pieces the enlarging steps run over. Every piece's window
// has the same size and reaches kHeadHalo beyond the piece, or to the
// window's edge, where the trunk's own evaluation ends too.
struct PieceAxis {
    struct Piece {
        int start, begin, end;  // its window's first pixel; the pixels it delivers
    };
    // The common window length, clipped to the whole window when a piece plus its halo on both
    // sides would be larger.
    int size = 0;
    std::vector<Piece> pieces;

    // Example: window 100, wanted 0…100, piece 32 gives size 36 and pieces (start, begin, end) =
    // (0,0,32), (30,32,64), (62,64,96) and (64,96,100). At the edges the window slides inward
    // instead of leaving the picture.
    PieceAxis(int window, int wanted_begin, int wanted_length, int piece) {
        size = std::min(window, piece + 2 * kHeadHalo);
        for (int b = wanted_begin; b < wanted_begin + wanted_length; b += piece) {
            const int e = std::min(b + piece, wanted_begin + wanted_length);
            pieces.push_back({std::clamp(b - kHeadHalo, 0, window - size), b, e});
        }
    }
};

}  // namespace

struct OnednnNetwork::State {
    dnnl::engine engine{dnnl::engine::kind::cpu, 0};
    dnnl::stream stream{engine};
    int height = 0, width = 0;
    Region wanted;
    // What the trunk's dense buffers and the enlarging steps hold.
    Type sample_type = Type::f32;
    // Set by choose_layout: the channel-blocked format tag and the number of channels in each of
    // its blocks.
    Tag blocked = Tag::undef;
    int block = 0;
    // Planar fp32 buffers for the network's three-channel ends: `input` is the whole window,
    // `output` the ×4 wanted part.
    memory input, output;
    // The trunk's result, and the enlarging steps' input and output for one
    // piece.
    memory trunk, head_input, head_output;
    // `steps` run once over the whole window; `head_steps` run once per piece.
    std::vector<Step> steps, head_steps;
    std::vector<std::string> implementations;
    int piece = 0;
    // Optional because a PieceAxis is built from the wanted position, which is only known later.
    // place_wanted rebuilds both axes.
    std::optional<PieceAxis> rows, columns;

    // Only the position changes; the wanted part's height and width stay as they were built.
    void place_wanted(int top, int left) {
        wanted.top = top;
        wanted.left = left;
        rows.emplace(height, wanted.top, wanted.height, piece);
        columns.emplace(width, wanted.left, wanted.width, piece);
    }

    memory::desc blocked_desc(int channels, int h, int w, Type type) const {
        return memory::desc({1, channels, h, w}, type, blocked);
    }

    bool is_blocked(const memory::desc& desc) const {
        const memory::dims dims = desc.dims();
        // A descriptor is blocked exactly when it equals the blocked descriptor rebuilt from its
        // own dims and type.
        return desc == blocked_desc(int(dims[1]), int(dims[2]), int(dims[3]), desc.data_type());
    }

    memory buffer(int channels, int h, int w, Type type) { return memory(blocked_desc(channels, h, w, type), engine); }

    // Channels [first, first + count) of a blocked buffer: in this layout a
    // run of whole channel blocks is one contiguous stretch of memory.
    memory channels(const memory& buffer, int first, int count) const {
        const memory::dims dims = buffer.get_desc().dims();
        const int h = int(dims[2]), w = int(dims[3]);
        const Type type = buffer.get_desc().data_type();
        char* base = static_cast<char*>(buffer.get_data_handle());
        return memory(blocked_desc(count, h, w, type), engine,
                      base + std::size_t(first) * std::size_t(h) * std::size_t(w) * element_size(type));
    }

    // Every accepted kernel's name is recorded for implementations(); a reference kernel stops the
    // build.
    Result<void> accept(const std::string& step, const char* implementation) {
        const std::string name(implementation ? implementation : "");
        if (is_reference(name))
            return Error{"oneDNN offers only its slow reference kernel (" + name + ") for " + step + " on this CPU"};
        implementations.push_back(step + ": " + name);
        return {};
    }

    Result<void> reorder(const memory& from, const memory& to, const std::string& step) {
        dnnl::reorder::primitive_desc pd(engine, from.get_desc(), engine, to.get_desc());
        if (Result<void> r = accept(step, pd.impl_info_str()); !r) return r;
        steps.push_back({dnnl::reorder(pd), {{DNNL_ARG_FROM, from}, {DNNL_ARG_TO, to}}});
        return {};
    }

    Result<void> upsample(const memory& src, const memory& dst, const std::string& step) {
        // Nearest-neighbour resampling, doubling both height and width.
        dnnl::resampling_forward::desc d(dnnl::prop_kind::forward_inference, dnnl::algorithm::resampling_nearest,
                                         {2.0f, 2.0f}, src.get_desc(), dst.get_desc());
        dnnl::resampling_forward::primitive_desc pd(d, engine);
        if (Result<void> r = accept(step, pd.impl_info_str()); !r) return r;
        steps.push_back({dnnl::resampling_forward(pd), {{DNNL_ARG_SRC, src}, {DNNL_ARG_DST, dst}}});
        return {};
    }

    // A planar source or destination (the network's ends) is left to oneDNN's
    // choice and reordered when it prefers another layout.
    Result<void> conv(const Conv3x3& c, const memory& src, const memory& dst, std::span<const Residual> residuals,
                      const std::string& step) {
        // The weights take the source's format; the sums are fp32 either way.
        const Type type = src.get_desc().data_type();
        const memory::dims src_dims = src.get_desc().dims(), dst_dims = dst.get_desc().dims();
        // A non-blocked side, meaning one of the planar network ends, gets Tag::any so oneDNN
        // picks its preferred layout.
        const memory::desc src_md =
            is_blocked(src.get_desc()) ? src.get_desc() : memory::desc(src_dims, type, Tag::any);
        const memory::desc dst_md =
            is_blocked(dst.get_desc()) ? dst.get_desc() : memory::desc(dst_dims, dst.get_desc().data_type(), Tag::any);
        const memory::desc weights_any({c.outputs, c.inputs, 3, 3}, type, Tag::any);
        const memory::desc bias_md({c.outputs}, Type::f32, Tag::x);

        dnnl::post_ops ops;
        // eltwise_relu with alpha = slope is a leaky ReLU.
        if (c.leaky) ops.append_eltwise(1.0f, dnnl::algorithm::eltwise_relu, c.slope, 0.0f);
        std::vector<int> binary_slots;
        for (const Residual& r : residuals) {
            // With two residuals the post-ops give out = s·(s·conv + id0) + id1. A scale of 1
            // skips the multiply.
            if (r.scale != 1.0f) ops.append_eltwise(1.0f, dnnl::algorithm::eltwise_linear, r.scale, 0.0f);
            // The binary add's position in the post-op chain is needed to bind its identity
            // argument below.
            binary_slots.push_back(ops.len());
            ops.append_binary(dnnl::algorithm::binary_add, r.identity.get_desc());
        }
        dnnl::primitive_attr attr;
        attr.set_post_ops(ops);

        dnnl::convolution_forward::desc d(dnnl::prop_kind::forward_inference, dnnl::algorithm::convolution_direct,
                                          src_md, weights_any, bias_md, dst_md, {1, 1}, {1, 1}, {1, 1});
        dnnl::convolution_forward::primitive_desc pd(d, attr, engine);
        if (Result<void> r = accept(step, pd.impl_info_str()); !r) return r;

        // The caller's planar weights are wrapped without a copy. The reorder into the primitive's
        // own layout runs now, not as a recorded step.
        memory user_weights(planar_weights(c), engine, const_cast<float*>(c.weights.data()));
        memory weights(pd.weights_desc(), engine);
        dnnl::reorder(user_weights, weights).execute(stream, user_weights, weights);
        memory bias(bias_md, engine);
        std::copy(c.bias.begin(), c.bias.end(), static_cast<float*>(bias.get_data_handle()));
        // Waiting here makes sure the converted weights and bias are in place before the build
        // continues; the step keeps only its own weight and bias buffers.
        stream.wait();

        memory conv_src = src, conv_dst = dst;
        // When oneDNN prefers another source layout, a reorder step is recorded before the
        // convolution. Because steps run in order, it executes first.
        if (pd.src_desc() != src.get_desc()) {
            conv_src = memory(pd.src_desc(), engine);
            if (Result<void> r = reorder(src, conv_src, step + " input"); !r) return r;
        }
        if (pd.dst_desc() != dst.get_desc()) conv_dst = memory(pd.dst_desc(), engine);
        Step s{
            dnnl::convolution_forward(pd),
            {{DNNL_ARG_SRC, conv_src}, {DNNL_ARG_WEIGHTS, weights}, {DNNL_ARG_BIAS, bias}, {DNNL_ARG_DST, conv_dst}}};
        for (std::size_t i = 0; i < residuals.size(); ++i)
            s.args.emplace(DNNL_ARG_ATTR_MULTIPLE_POST_OP(binary_slots[i]) | DNNL_ARG_SRC_1, residuals[i].identity);
        steps.push_back(std::move(s));
        // A destination in a different layout gets a reorder back, recorded after the convolution.
        if (conv_dst != dst) return reorder(conv_dst, dst, step + " output");
        return {};
    }

    static memory::desc planar_weights(const Conv3x3& c) {
        return memory::desc({c.outputs, c.inputs, 3, 3}, memory::data_type::f32, Tag::oihw);
    }

    // The first channel-blocked layout for which oneDNN has a fast dense
    // convolution on this CPU (16 channels per block on AVX-512, 8 on AVX2).
    Result<void> choose_layout(const RrdbNet& net) {
        const int inputs = net.features + net.growth;
        const memory::desc weights({net.growth, inputs, 3, 3}, sample_type, Tag::any);
        const memory::desc bias({net.growth}, Type::f32, Tag::x);
        // 16-channel blocks are tried before 8-channel ones.
        for (const auto& [tag, size] : {std::pair{Tag::nChw16c, 16}, std::pair{Tag::nChw8c, 8}}) {
            const memory::desc src({1, inputs, height, width}, sample_type, tag);
            const memory::desc dst({1, net.growth, height, width}, sample_type, tag);
            dnnl::convolution_forward::desc d(dnnl::prop_kind::forward_inference, dnnl::algorithm::convolution_direct,
                                              src, weights, bias, dst, {1, 1}, {1, 1}, {1, 1});
            try {
                // Building a primitive descriptor throws when oneDNN has no implementation; that
                // is handled like a reference kernel.
                if (is_reference(dnnl::convolution_forward::primitive_desc(d, engine).impl_info_str())) continue;
            } catch (const dnnl::error&) {
                continue;
            }
            blocked = tag;
            block = size;
            break;
        }
        if (blocked == Tag::undef) return Error{"oneDNN has no fast channel-blocked convolution on this CPU"};
        // channels() slices buffers at f + k·g channels, which is only valid on block boundaries.
        if (net.features % block != 0 || net.growth % block != 0)
            return Error{"the model's channel counts are not multiples of " + std::to_string(block)};
        return {};
    }

    Result<void> build(const RrdbNet& net) {
        if (Result<void> r = choose_layout(net); !r) return r;
        const int f = net.features, g = net.growth, h = height, w = width;
        const float s = net.residual_scale;
        input = memory(planar_desc(3, h, w), engine);
        // fp32: three input channels gain nothing from bf16, and the long
        // skip adds these features back unrounded.
        const memory features = buffer(f, h, w, Type::f32);
        const Type t = sample_type;
        // Each dense buffer holds a dense block's f input channels followed by four g-channel
        // outputs in place. Convolution k reads channels [0, f + k·g) and writes the next g.
        // Example: f = 64, g = 32 gives 192 channels, and convolution 4 writes channels 160…191.
        memory dense[3] = {buffer(f + 4 * g, h, w, t), buffer(f + 4 * g, h, w, t), buffer(f + 4 * g, h, w, t)};

        Result<void> r = conv(net.first, input, features, {}, "first convolution");
        // This copy also converts the features to the sample type when that is bf16.
        if (r) r = reorder(features, channels(dense[0], 0, f), "trunk input");
        // In bf16 the running sum of the residual blocks is kept in fp32:
        // rounded 69 times to bf16 it drifts by tens of levels. Each dense
        // block's sum goes to an fp32 buffer, and its bf16 copy heads the
        // next dense buffer. The sums alternate between two buffers, the
        // middle dense block's in a third; the first block adds onto the
        // first features.
        const bool fp32_sums = t != Type::f32;
        std::vector<memory> sums;
        if (fp32_sums) sums = {buffer(f, h, w, Type::f32), buffer(f, h, w, Type::f32), buffer(f, h, w, Type::f32)};
        memory block_input = features;
        // A residual block reading buffer i writes its dense blocks into the
        // other two, in the order a, c, a; its result lands in a.
        int in = 0;
        for (std::size_t b = 0; b < net.trunk.size() && r; ++b) {
            // Example with in = 0: dense block 1 reads buffer 0 and writes 1, block 2 reads 1 and
            // writes 2, block 3 reads 2 and writes 1. The next residual block then reads buffer 1.
            const int a = (in + 1) % 3, c = (in + 2) % 3;
            const int order[3][2] = {{in, a}, {a, c}, {c, a}};
            memory sum_of[3];
            // Alternating sums[b % 2] keeps this block from overwriting the previous block's final
            // sum, which it still reads as block_input.
            if (fp32_sums) sum_of[0] = sum_of[2] = sums[b % 2], sum_of[1] = sums[2];
            for (int d = 0; d < 3 && r; ++d) {
                const memory& x = dense[order[d][0]];
                const memory next = channels(dense[order[d][1]], 0, f);
                const std::array<Conv3x3, 5>& convs = net.trunk[b].dense[std::size_t(d)].convs;
                const std::string name = "block " + std::to_string(b + 1) + "." + std::to_string(d + 1) + " conv ";
                for (int k = 0; k < 4 && r; ++k)
                    r = conv(convs[std::size_t(k)], channels(x, 0, f + k * g), channels(x, f + k * g, g), {},
                             name + std::to_string(k + 1));
                // The last dense block also closes the residual block.
                if (!fp32_sums) {
                    // Each dense block's result is s·conv + its own input. The third dense block
                    // also adds s·(that) + the residual block's input.
                    const Residual residuals[2] = {{s, channels(x, 0, f)}, {s, channels(dense[in], 0, f)}};
                    if (r) r = conv(convs[4], x, next, std::span(residuals, d == 2 ? 2 : 1), name + "5");
                    continue;
                }
                // The identity is the previous dense block's fp32 sum, or the residual block's
                // fp32 input for the first dense block.
                const Residual residuals[2] = {{s, d == 0 ? block_input : sum_of[d - 1]}, {s, block_input}};
                if (r) r = conv(convs[4], x, sum_of[d], std::span(residuals, d == 2 ? 2 : 1), name + "5");
                // The fp32 sum is rounded into the head of the next dense buffer, which feeds the
                // next dense block.
                if (r) r = reorder(sum_of[d], next, name + "5 rounded");
            }
            if (fp32_sums) block_input = sum_of[2];
            in = a;
        }
        // The last block's result is in dense[in]. The trunk convolution writes into a different
        // buffer and adds the first features back.
        trunk = channels(dense[(in + 1) % 3], 0, f);
        const Residual first_features[1] = {{1.0f, features}};
        if (r) r = conv(net.trunk_conv, channels(dense[in], 0, f), trunk, first_features, "trunk convolution");
        if (r) r = build_head(net);
        return r;
    }

    Result<void> build_head(const RrdbNet& net) {
        // The head is sized for one piece's window, not for the whole window.
        const int f = net.features, h = rows->size, w = columns->size;
        output = memory(planar_desc(3, 4 * wanted.height, 4 * wanted.width), engine);
        const Type t = sample_type;
        head_input = buffer(f, h, w, t);
        head_output = memory(planar_desc(3, 4 * h, 4 * w), engine);
        // conv, upsample and reorder append to `steps`, so the trunk's steps are set aside and
        // restored afterwards, leaving the head's steps in head_steps.
        std::vector<Step> trunk_steps = std::move(steps);
        steps.clear();
        // Two buffers at each size let consecutive steps read one buffer and write the other.
        const memory half[2] = {buffer(f, 2 * h, 2 * w, t), buffer(f, 2 * h, 2 * w, t)};
        const memory full[2] = {buffer(f, 4 * h, 4 * w, t), buffer(f, 4 * h, 4 * w, t)};
        Result<void> r = upsample(head_input, half[0], "first enlargement");
        if (r) r = conv(net.up1, half[0], half[1], {}, "first enlargement convolution");
        if (r) r = upsample(half[1], full[0], "second enlargement");
        if (r) r = conv(net.up2, full[0], full[1], {}, "second enlargement convolution");
        if (r) r = conv(net.high_res, full[1], full[0], {}, "high-resolution convolution");
        if (r) r = conv(net.last, full[0], head_output, {}, "last convolution");
        head_steps = std::move(steps);
        steps = std::move(trunk_steps);
        return r;
    }

    // The trunk's channels around one piece, into the enlarging steps' input;
    // in the blocked layout each channel block's row is one stretch.
    void take_piece(const PieceAxis::Piece& y, const PieceAxis::Piece& x) {
        const int h = rows->size, w = columns->size;
        // Blocks per channel group. Within one block, a row of w pixels is w·block contiguous
        // elements in the blocked layout.
        const int blocks = int(trunk.get_desc().dims()[1]) / block;
        const std::size_t run = std::size_t(w) * std::size_t(block);
        const std::size_t size = element_size(sample_type);
        const char* from = static_cast<const char*>(trunk.get_data_handle());
        char* to = static_cast<char*>(head_input.get_data_handle());
        for (int b = 0; b < blocks; ++b)
            for (int row = 0; row < h; ++row) {
                // Element index in the trunk: ((block · height + row) · width + column) · block,
                // taken at the piece window's first row and column.
                const std::size_t source =
                    ((std::size_t(b) * std::size_t(height) + std::size_t(y.start + row)) * std::size_t(width) +
                     std::size_t(x.start)) *
                    std::size_t(block);
                const std::size_t target = (std::size_t(b) * std::size_t(h) + std::size_t(row)) * run;
                std::memcpy(to + target * size, from + source * size, run * size);
            }
    }

    // The part of one piece's enlargement it delivers, into the output.
    void place_piece(const PieceAxis::Piece& y, const PieceAxis::Piece& x) {
        const int h = 4 * rows->size, w = 4 * columns->size;
        const int out_h = 4 * wanted.height, out_w = 4 * wanted.width;
        const float* from = static_cast<const float*>(head_output.get_data_handle());
        float* to = static_cast<float*>(output.get_data_handle());
        // Only the columns this piece delivers are copied, four output columns per input column.
        const int count = 4 * (x.end - x.begin);
        for (int c = 0; c < 3; ++c)
            for (int row = 4 * y.begin; row < 4 * y.end; ++row) {
                // The row and column are made relative to the piece window's first pixel in the ×4
                // head output.
                const std::size_t source =
                    (std::size_t(c) * std::size_t(h) + std::size_t(row - 4 * y.start)) * std::size_t(w) +
                    std::size_t(4 * (x.begin - x.start));
                // The row and column are made relative to the wanted part's top-left corner in the
                // ×4 output.
                const std::size_t target =
                    (std::size_t(c) * std::size_t(out_h) + std::size_t(row - 4 * wanted.top)) * std::size_t(out_w) +
                    std::size_t(4 * (x.begin - wanted.left));
                std::copy_n(from + source, count, to + target);
            }
    }
};

OnednnNetwork::OnednnNetwork(std::unique_ptr<State> state) : state_(std::move(state)) {}
OnednnNetwork::~OnednnNetwork() = default;

Result<std::unique_ptr<OnednnNetwork>> OnednnNetwork::build(const RrdbNet& net, int height, int width, Region wanted,
                                                            int piece, Precision precision) {
    if (height <= 0 || width <= 0) return Error{"empty tile"};
    // A wanted part of zero height and width stands for the whole window.
    if (wanted.height == 0 && wanted.width == 0) wanted = {0, 0, height, width};
    if (wanted.top < 0 || wanted.left < 0 || wanted.height <= 0 || wanted.width <= 0 ||
        wanted.top + wanted.height > height || wanted.left + wanted.width > width)
        return Error{"the wanted part lies outside the window"};
    if (piece <= 0) return Error{"empty piece"};
    try {
        auto state = std::make_unique<State>();
        state->height = height;
        state->width = width;
        state->wanted = wanted;
        state->piece = piece;
        state->sample_type = precision == Precision::bf16 ? Type::bf16 : Type::f32;
        state->place_wanted(wanted.top, wanted.left);
        // oneDNN errors and allocation failures thrown while building are turned into Errors
        // below.
        if (Result<void> r = state->build(net); !r) return r.error();
        return std::unique_ptr<OnednnNetwork>(new OnednnNetwork(std::move(state)));
    } catch (const dnnl::error& e) {
        return Error{std::string("oneDNN cannot build the network: ") + e.what()};
    } catch (const std::bad_alloc&) {
        return Error{"not enough memory for the network"};
    }
}

int OnednnNetwork::height() const { return state_->height; }
int OnednnNetwork::width() const { return state_->width; }
Region OnednnNetwork::wanted() const { return state_->wanted; }
float* OnednnNetwork::input() { return static_cast<float*>(state_->input.get_data_handle()); }
const float* OnednnNetwork::output() const { return static_cast<const float*>(state_->output.get_data_handle()); }
const std::vector<std::string>& OnednnNetwork::implementations() const { return state_->implementations; }

Result<void> OnednnNetwork::run() { return run(state_->wanted.top, state_->wanted.left); }

Result<void> OnednnNetwork::run(int top, int left) {
    State& s = *state_;
    // Only the wanted part's position can change. Its size was fixed when the buffers were made.
    if (top < 0 || left < 0 || top + s.wanted.height > s.height || left + s.wanted.width > s.width)
        return Error{"the wanted part lies outside the window"};
    // Same size, so the pieces' windows keep their size too.
    s.place_wanted(top, left);
    try {
        // The trunk runs over the whole window on every run, whatever part is wanted.
        for (Step& step : s.steps) step.primitive.execute(s.stream, step.args);
        s.stream.wait();
        // The pieces run one after another because they share head_input and head_output.
        for (const PieceAxis::Piece& y : s.rows->pieces)
            for (const PieceAxis::Piece& x : s.columns->pieces) {
                s.take_piece(y, x);
                for (Step& step : s.head_steps) step.primitive.execute(s.stream, step.args);
                s.stream.wait();
                s.place_piece(y, x);
            }
        return {};
    } catch (const dnnl::error& e) {
        return Error{std::string("oneDNN failed: ") + e.what()};
    }
}

}  // namespace velmora::upscale
