// The image input path on untrusted bytes: recognition, decoding under
// limits, acceptance, profile choice and compositing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "codecs/format/format.h"
#include "codecs/image/prepared_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    (void)codecs::recognize_format(file);
    // Smaller limits than velink's keep each run fast; the checks are the same.
    const codecs::DecodeLimits limits{4096, 64u << 20};
    auto input = codecs::prepare_input(file, limits);
    if (input.ok()) {
        const std::size_t pixels = std::size_t(input->width) * input->height;
        if (input->rgb.size() != pixels * 3) std::abort();
        if (input->alpha && input->alpha->size() != pixels) std::abort();
        if (!input->profile.raw_icc) std::abort();
    } else if (input.error().message.empty()) {
        std::abort();
    }
    return 0;
}
