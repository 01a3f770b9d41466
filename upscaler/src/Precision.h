#pragma once
// The number format the network computes in. bf16 keeps fp32's range with an
// 8-bit mantissa; the processor's bf16 units multiply twice as many of them
// per cycle and accumulate in fp32.

#include <string>

#include "upscaler/src/Result.h"

namespace velmora::upscale {

enum class Precision { fp32, bf16 };

enum class PrecisionChoice { automatic, fp32, bf16 };

// The processor multiplies bf16 natively (AVX-512 BF16 or AMX), as oneDNN
// sees it (ONEDNN_MAX_CPU_ISA can hide it).
bool processor_has_bf16();

// bf16 where the processor has it, unless fp32 is asked for; bf16 asked for
// on a processor without it is refused, since oneDNN would only emulate it,
// slower than fp32.
Result<Precision> resolve_precision(PrecisionChoice choice);

const char* precision_name(Precision precision);

}  // namespace velmora::upscale
