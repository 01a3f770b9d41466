#pragma once

#include <string_view>

#include "codecs/output/output_image.h"

namespace velink {

// JPEG when the path ends in ".jpg" or ".jpeg" in any letter case, TIFF for
// everything else (any other extension or none).
codecs::FileKind cmyk_file_kind(std::string_view path);

}  // namespace velink
