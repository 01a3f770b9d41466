#pragma once
// Decodes "desc", "text" and "mluc" elements leniently: anything unreadable
// is an empty string.

#include <string>

#include "cms/icc_bytes.h"

namespace cms::icc {

// `tag` is exactly the tag's bytes.
std::string read_text(const Bytes& tag);

}  // namespace cms::icc
