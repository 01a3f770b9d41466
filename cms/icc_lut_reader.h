#pragma once
// Decodes AToB / BToA tags ("mft1", "mft2", "mAB ", "mBA ") into stages.

#include "cms/result.h"
#include "cms/icc_bytes.h"
#include "cms/lut_tag.h"

namespace cms::icc {

enum class LutDirection { AToB, BToA };

// `tag` is exactly the tag's bytes. The direction is the tag's (A2Bn or
// B2An); "mAB " and "mBA " are parsed by their own type whatever the tag.
Result<LutTag> read_lut(const Bytes& tag, LutDirection direction);

}  // namespace cms::icc
