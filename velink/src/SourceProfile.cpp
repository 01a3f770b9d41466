/*
 * Picks the input picture's profile: the embedded ICC data when it parses to a usable space, else
 * built-in sRGB.
 */
#include "velink/src/SourceProfile.h"

#include "cms/builtin.h"

namespace velink {
namespace {

bool usable_source_space(cms::ColorSpace space) {
    using K = cms::ColorSpaceKind;
    // Gray, CMYK and unknown spaces are refused; a Color-kind space needs three channels, and
    // other kinds pass.
    if (space.kind == K::Gray || space.kind == K::Cmyk || space.kind == K::Unknown) return false;
    return space.kind != K::Color || cms::channel_count(space) == 3;
}

}  // namespace

cms::Profile choose_source_profile(const std::optional<std::vector<std::uint8_t>>& icc) {
    if (icc) {
        auto parsed = cms::parse_profile(*icc);
        if (parsed.ok() && usable_source_space(parsed.value().color_space)) return std::move(parsed).value();
    }
    return cms::builtin_profile(cms::BuiltinProfile::Srgb);
}

}  // namespace velink
