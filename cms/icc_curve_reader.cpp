/*
 * Decodes one ICC curve element from bytes starting at the element and returns the curve together
 * with the bytes it occupies, so that callers such as read_curve_set can step to the next curve. A
 * "curv" element becomes identity, gamma or a sampled table depending on its entry count. A "para"
 * element becomes a gamma or a parametric curve. Any other type signature is reported as
 * unsupported.
 */
#include "cms/icc_curve_reader.h"

#include "cms/color_space.h"
#include "cms/icc_layout.h"

namespace cms::icc {

Result<CurveElement> read_curve(const Bytes& d) {
    if (!d.has(element::kType + 4)) return CmsError::truncated();
    const uint32_t type = d.u32(element::kType);
    if (type == sig4("curv")) {
        if (!d.has(curv::kEntries)) return CmsError::truncated();
        const uint32_t n = d.u32(curv::kCount);
        if (n > limit::kMaxCurveEntries) return CmsError::invalid("curve too long");
        // A zero count stores no entries, so the element ends right after the count field.
        if (n == 0) return CurveElement{Curve::identity(), curv::kEntries};
        if (n == 1) {
            if (!d.has(curv::kEntries + 2)) return CmsError::truncated();
            // A single entry is a u8Fixed8 exponent: a stored 0x0233 (563) gives gamma 563 / 256 ≈
            // 2.2.
            return CurveElement{Curve::gamma_curve(d.u16(curv::kEntries) / 256.0), curv::kEntries + 2};
        }
        // n is at most 2^20 after the limit check, so the computed size cannot overflow.
        const std::size_t size = curv::kEntries + 2 * std::size_t(n);
        if (!d.has(size)) return CmsError::truncated();
        std::vector<float> samples(n);
        for (uint32_t k = 0; k < n; ++k) samples[k] = float(d.u16(curv::kEntries + 2 * std::size_t(k))) / 65535.0f;
        return CurveElement{Curve::from_table(std::move(samples)), size};
    }
    if (type == sig4("para")) {
        if (!d.has(para::kFunctionType + 2)) return CmsError::truncated();
        const uint16_t function_type = d.u16(para::kFunctionType);
        if (function_type > para::kMaxFunctionType)
            return CmsError::unsupported("parametric curve type " + std::to_string(function_type));
        // function_type is at most kMaxFunctionType here, so the table index stays in range. For
        // example, type 3 reads 5 parameters, giving size 12 + 4·5 = 32.
        const std::size_t count = para::kParameterCount[function_type];
        const std::size_t size = para::kParameters + 4 * count;
        if (!d.has(size)) return CmsError::truncated();
        std::array<double, 7> params{};
        for (std::size_t k = 0; k < count; ++k) params[k] = d.s15f16(para::kParameters + 4 * k);
        // Type 0 is a pure power law, so only the single parameter params[kG] is used.
        if (function_type == 0) return CurveElement{Curve::gamma_curve(params[kG]), size};
        return CurveElement{Curve::parametric(function_type, params), size};
    }
    return CmsError::unsupported("curve type " + signature_text(type));
}

}  // namespace cms::icc
