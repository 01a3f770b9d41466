#pragma once
// An AToB or BToA tag converted into engine stages.

#include <cstdint>
#include <vector>

#include "cms/stage.h"

namespace cms {

enum class LutKind : uint8_t {
    Lut8,   // "mft1"
    Lut16,  // "mft2"; with a Lab PCS it carries the legacy 16-bit Lab encoding
    LutAB,  // "mAB " / "mBA "
};

struct LutTag {
    std::vector<Stage> stages;
    uint8_t input_channels = 0;   // 1..15
    uint8_t output_channels = 0;  // 1..15
    LutKind kind = LutKind::LutAB;

    friend bool operator==(const LutTag&, const LutTag&) = default;
};

}  // namespace cms
