/*
 * Produces the coated CMYK built-in. Stored bytes are used when they parse as CMYK with both
 * a_to_b[0] and b_to_a[0]; otherwise the profile is synthesised, serialised and reparsed.
 */
#include "cms/builtin_coated.h"

#include <memory>
#include <utility>
#include <vector>

#include "cms/synth.h"
#include "cms/write.h"

namespace cms {

Profile load_coated_cmyk(std::span<const uint8_t> stored) {
    if (Result<Profile> parsed = parse_profile(stored); parsed.ok() &&
                                                        parsed->color_space == ColorSpace(ColorSpaceKind::Cmyk) &&
                                                        parsed->a_to_b[0] && parsed->b_to_a[0]) {
        return std::move(parsed).value();
    }
    Profile synthesised = synthesize_coated_cmyk();
    auto bytes = std::make_shared<const std::vector<uint8_t>>(write_profile(synthesised));
    // Reparsing yields the profile exactly as a parse of its bytes gives it. If the reparse fails,
    // the synthesised profile is returned with the bytes attached.
    if (Result<Profile> reparsed = parse_profile(*bytes); reparsed.ok()) {
        Profile p = std::move(reparsed).value();
        p.raw_icc = bytes;
        return p;
    }
    synthesised.raw_icc = std::move(bytes);
    return synthesised;
}

}  // namespace cms
