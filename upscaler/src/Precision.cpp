#include "upscaler/src/Precision.h"

#include <oneapi/dnnl/dnnl.hpp>

namespace velmora::upscale {

bool processor_has_bf16() {
    // Every instruction set of oneDNN's list carries the bits of those it
    // extends; AMX extends AVX-512 BF16.
    const unsigned bf16 = unsigned(dnnl::cpu_isa::avx512_core_bf16);
    return (unsigned(dnnl::get_effective_cpu_isa()) & bf16) == bf16;
}

Result<Precision> resolve_precision(PrecisionChoice choice) {
    switch (choice) {
        case PrecisionChoice::fp32: return Precision::fp32;
        case PrecisionChoice::bf16:
            if (!processor_has_bf16()) return Error{"this processor has no bf16 units (AVX-512 BF16 or AMX)"};
            return Precision::bf16;
        case PrecisionChoice::automatic: break;
    }
    return processor_has_bf16() ? Precision::bf16 : Precision::fp32;
}

const char* precision_name(Precision precision) { return precision == Precision::bf16 ? "bf16" : "fp32"; }

}  // namespace velmora::upscale
