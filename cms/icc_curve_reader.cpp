#include "cms/icc_curve_reader.h"

#include "cms/color_space.h"

namespace cms::icc {

namespace {

constexpr uint32_t kMaxCurveEntries = 1048576;
constexpr std::size_t kParamCounts[] = {1, 3, 4, 5, 7};

}  // namespace

Result<CurveElement> read_curve(const Bytes& d) {
    if (!d.has(4)) return CmsError::truncated();
    const uint32_t type = d.u32(0);
    if (type == sig4("curv")) {
        if (!d.has(12)) return CmsError::truncated();
        const uint32_t n = d.u32(8);
        if (n > kMaxCurveEntries) return CmsError::invalid("curve too long");
        if (n == 0) return CurveElement{Curve::identity(), 12};
        if (n == 1) {
            if (!d.has(14)) return CmsError::truncated();
            return CurveElement{Curve::gamma_curve(d.u16(12) / 256.0), 14};
        }
        const std::size_t size = 12 + 2 * std::size_t(n);
        if (!d.has(size)) return CmsError::truncated();
        std::vector<float> samples(n);
        for (uint32_t k = 0; k < n; ++k) samples[k] = float(d.u16(12 + 2 * std::size_t(k))) / 65535.0f;
        return CurveElement{Curve::from_table(std::move(samples)), size};
    }
    if (type == sig4("para")) {
        if (!d.has(10)) return CmsError::truncated();
        const uint16_t function_type = d.u16(8);
        if (function_type > 4)
            return CmsError::unsupported("parametric curve type " + std::to_string(function_type));
        const std::size_t count = kParamCounts[function_type];
        const std::size_t size = 12 + 4 * count;
        if (!d.has(size)) return CmsError::truncated();
        std::array<double, 7> params{};
        for (std::size_t k = 0; k < count; ++k) params[k] = d.s15f16(12 + 4 * k);
        if (function_type == 0) return CurveElement{Curve::gamma_curve(params[kG]), size};
        return CurveElement{Curve::parametric(function_type, params), size};
    }
    return CmsError::unsupported("curve type " + signature_text(type));
}

}  // namespace cms::icc
