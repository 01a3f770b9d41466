// The image input path on untrusted bytes: recognition, decoding under
// limits, acceptance, profile choice and compositing, both whole and read
// band by band; the two must agree.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "codecs/format/format.h"
#include "codecs/image/input_rows.h"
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
    }

    auto rows = codecs::InputRows::open(std::vector<std::uint8_t>(file.begin(), file.end()), limits);
    if (!rows.ok()) {
        // Refused at the header: the whole-file reader refuses it the same way.
        if (input.ok() || rows.error() != input.error()) std::abort();
        return 0;
    }
    codecs::InputRows& banded = rows.value();
    const std::size_t width = banded.width();
    std::vector<std::uint8_t> rgb, alpha;
    for (std::uint32_t row = 0, step = 1; row < banded.height(); row += step, step = step % 5 + 1) {
        const std::uint32_t n = std::min(step, banded.height() - row);
        const std::size_t at = rgb.size();
        rgb.resize(at + std::size_t(n) * width * 3);
        alpha.resize(alpha.size() + std::size_t(n) * width);
        banded.read(n, rgb.data() + at, alpha.data() + alpha.size() - std::size_t(n) * width);
    }
    if (input.ok() != !banded.error()) std::abort();
    if (input.ok()) {
        if (rgb != input->rgb) std::abort();
        if (input->alpha && alpha != *input->alpha) std::abort();
    } else if (*banded.error() != input.error()) {
        std::abort();
    }
    return 0;
}

// libXpm's colour-table parser drops a few bytes on some malformed tables
// (Debian 3.5.12); the leak is the library's, so LeakSanitizer is told, here
// as in lsan.supp, so that every run reports only our own.
extern "C" const char* __lsan_default_suppressions() { return "leak:xpmParseColors\n"; }
