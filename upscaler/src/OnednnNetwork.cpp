#include "upscaler/src/OnednnNetwork.h"

#include <oneapi/dnnl/dnnl.hpp>

#include <span>
#include <unordered_map>

namespace velmora::upscale {

using dnnl::memory;
using Tag = memory::format_tag;

namespace {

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

bool is_reference(const std::string& implementation) { return implementation.find("ref") != std::string::npos; }

}  // namespace

struct OnednnNetwork::State {
    dnnl::engine engine{dnnl::engine::kind::cpu, 0};
    dnnl::stream stream{engine};
    int height = 0, width = 0;
    Tag blocked = Tag::undef;
    int block = 0;
    memory input, output;
    std::vector<Step> steps;
    std::vector<std::string> implementations;

    memory::desc blocked_desc(int channels, int h, int w) const {
        return memory::desc({1, channels, h, w}, memory::data_type::f32, blocked);
    }

    memory buffer(int channels, int h, int w) { return memory(blocked_desc(channels, h, w), engine); }

    // Channels [first, first + count) of a blocked buffer: in this layout a
    // run of whole channel blocks is one contiguous stretch of memory.
    memory channels(const memory& buffer, int first, int count) const {
        const memory::dims dims = buffer.get_desc().dims();
        const int h = int(dims[2]), w = int(dims[3]);
        float* base = static_cast<float*>(buffer.get_data_handle());
        return memory(blocked_desc(count, h, w), engine, base + std::size_t(first) * std::size_t(h) * std::size_t(w));
    }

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
        const bool planar_src =
            src.get_desc() != blocked_desc(c.inputs, int(src.get_desc().dims()[2]), int(src.get_desc().dims()[3]));
        const bool planar_dst =
            dst.get_desc() != blocked_desc(c.outputs, int(dst.get_desc().dims()[2]), int(dst.get_desc().dims()[3]));
        const memory::dims src_dims = src.get_desc().dims(), dst_dims = dst.get_desc().dims();
        const memory::desc src_md =
            planar_src ? memory::desc(src_dims, memory::data_type::f32, Tag::any) : src.get_desc();
        const memory::desc dst_md =
            planar_dst ? memory::desc(dst_dims, memory::data_type::f32, Tag::any) : dst.get_desc();
        const memory::desc weights_any({c.outputs, c.inputs, 3, 3}, memory::data_type::f32, Tag::any);
        const memory::desc bias_md({c.outputs}, memory::data_type::f32, Tag::x);

        dnnl::post_ops ops;
        if (c.leaky) ops.append_eltwise(1.0f, dnnl::algorithm::eltwise_relu, c.slope, 0.0f);
        std::vector<int> binary_slots;
        for (const Residual& r : residuals) {
            if (r.scale != 1.0f) ops.append_eltwise(1.0f, dnnl::algorithm::eltwise_linear, r.scale, 0.0f);
            binary_slots.push_back(ops.len());
            ops.append_binary(dnnl::algorithm::binary_add, r.identity.get_desc());
        }
        dnnl::primitive_attr attr;
        attr.set_post_ops(ops);

        dnnl::convolution_forward::desc d(dnnl::prop_kind::forward_inference, dnnl::algorithm::convolution_direct,
                                          src_md, weights_any, bias_md, dst_md, {1, 1}, {1, 1}, {1, 1});
        dnnl::convolution_forward::primitive_desc pd(d, attr, engine);
        if (Result<void> r = accept(step, pd.impl_info_str()); !r) return r;

        memory user_weights(planar_weights(c), engine, const_cast<float*>(c.weights.data()));
        memory weights(pd.weights_desc(), engine);
        dnnl::reorder(user_weights, weights).execute(stream, user_weights, weights);
        memory bias(bias_md, engine);
        std::copy(c.bias.begin(), c.bias.end(), static_cast<float*>(bias.get_data_handle()));
        stream.wait();

        memory conv_src = src, conv_dst = dst;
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
        const memory::desc weights({net.growth, inputs, 3, 3}, memory::data_type::f32, Tag::any);
        const memory::desc bias({net.growth}, memory::data_type::f32, Tag::x);
        for (const auto& [tag, size] : {std::pair{Tag::nChw16c, 16}, std::pair{Tag::nChw8c, 8}}) {
            const memory::desc src({1, inputs, height, width}, memory::data_type::f32, tag);
            const memory::desc dst({1, net.growth, height, width}, memory::data_type::f32, tag);
            dnnl::convolution_forward::desc d(dnnl::prop_kind::forward_inference, dnnl::algorithm::convolution_direct,
                                              src, weights, bias, dst, {1, 1}, {1, 1}, {1, 1});
            try {
                if (is_reference(dnnl::convolution_forward::primitive_desc(d, engine).impl_info_str())) continue;
            } catch (const dnnl::error&) {
                continue;
            }
            blocked = tag;
            block = size;
            break;
        }
        if (blocked == Tag::undef) return Error{"oneDNN has no fast channel-blocked convolution on this CPU"};
        if (net.features % block != 0 || net.growth % block != 0)
            return Error{"the model's channel counts are not multiples of " + std::to_string(block)};
        return {};
    }

    Result<void> build(const RrdbNet& net) {
        if (Result<void> r = choose_layout(net); !r) return r;
        const int f = net.features, g = net.growth, h = height, w = width;
        const float s = net.residual_scale;
        input = memory(planar_desc(3, h, w), engine);
        output = memory(planar_desc(3, 4 * h, 4 * w), engine);
        const memory features = buffer(f, h, w);
        memory dense[3] = {buffer(f + 4 * g, h, w), buffer(f + 4 * g, h, w), buffer(f + 4 * g, h, w)};

        Result<void> r = conv(net.first, input, features, {}, "first convolution");
        if (r) r = reorder(features, channels(dense[0], 0, f), "trunk input");
        // A residual block reading buffer i writes its dense blocks into the
        // other two, in the order a, c, a; its result lands in a.
        int in = 0;
        for (std::size_t b = 0; b < net.trunk.size() && r; ++b) {
            const int a = (in + 1) % 3, c = (in + 2) % 3;
            const int order[3][2] = {{in, a}, {a, c}, {c, a}};
            for (int d = 0; d < 3 && r; ++d) {
                const memory& x = dense[order[d][0]];
                const std::array<Conv3x3, 5>& convs = net.trunk[b].dense[std::size_t(d)].convs;
                const std::string name = "block " + std::to_string(b + 1) + "." + std::to_string(d + 1) + " conv ";
                for (int k = 0; k < 4 && r; ++k)
                    r = conv(convs[std::size_t(k)], channels(x, 0, f + k * g), channels(x, f + k * g, g), {},
                             name + std::to_string(k + 1));
                // The last dense block also closes the residual block.
                const Residual residuals[2] = {{s, channels(x, 0, f)}, {s, channels(dense[in], 0, f)}};
                if (r)
                    r = conv(convs[4], x, channels(dense[order[d][1]], 0, f), std::span(residuals, d == 2 ? 2 : 1),
                             name + "5");
            }
            in = a;
        }
        const memory trunk = channels(dense[(in + 1) % 3], 0, f);
        const Residual first_features[1] = {{1.0f, features}};
        if (r) r = conv(net.trunk_conv, channels(dense[in], 0, f), trunk, first_features, "trunk convolution");
        const memory half[2] = {buffer(f, 2 * h, 2 * w), buffer(f, 2 * h, 2 * w)};
        const memory full[2] = {buffer(f, 4 * h, 4 * w), buffer(f, 4 * h, 4 * w)};
        if (r) r = upsample(trunk, half[0], "first enlargement");
        if (r) r = conv(net.up1, half[0], half[1], {}, "first enlargement convolution");
        if (r) r = upsample(half[1], full[0], "second enlargement");
        if (r) r = conv(net.up2, full[0], full[1], {}, "second enlargement convolution");
        if (r) r = conv(net.high_res, full[1], full[0], {}, "high-resolution convolution");
        if (r) r = conv(net.last, full[0], output, {}, "last convolution");
        return r;
    }
};

OnednnNetwork::OnednnNetwork(std::unique_ptr<State> state) : state_(std::move(state)) {}
OnednnNetwork::~OnednnNetwork() = default;

Result<std::unique_ptr<OnednnNetwork>> OnednnNetwork::build(const RrdbNet& net, int height, int width) {
    if (height <= 0 || width <= 0) return Error{"empty tile"};
    try {
        auto state = std::make_unique<State>();
        state->height = height;
        state->width = width;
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
float* OnednnNetwork::input() { return static_cast<float*>(state_->input.get_data_handle()); }
const float* OnednnNetwork::output() const { return static_cast<const float*>(state_->output.get_data_handle()); }
const std::vector<std::string>& OnednnNetwork::implementations() const { return state_->implementations; }

Result<void> OnednnNetwork::run() {
    try {
        for (Step& step : state_->steps) step.primitive.execute(state_->stream, step.args);
        state_->stream.wait();
        return {};
    } catch (const dnnl::error& e) {
        return Error{std::string("oneDNN failed: ") + e.what()};
    }
}

}  // namespace velmora::upscale
