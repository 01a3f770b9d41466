#pragma once
// The image files' Result: the engine's one value-or-error type, carrying an
// ImageError unless said otherwise.

#include "cms/result.h"
#include "codecs/image/image_error.h"

namespace codecs {

template <class T, class E = ImageError>
using Result = cms::Result<T, E>;

}  // namespace codecs
