#pragma once
// Decodes "curv" and "para" elements.

#include <cstddef>

#include "cms/curve.h"
#include "cms/result.h"
#include "cms/icc_bytes.h"

namespace cms::icc {

struct CurveElement {
    Curve curve;
    std::size_t size;  // bytes the element occupies
};

// `data` runs from the element's start to the end of its tag.
Result<CurveElement> read_curve(const Bytes& data);

}  // namespace cms::icc
