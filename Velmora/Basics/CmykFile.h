#pragma once

class QIODevice;

namespace velmora {

// Whether a picture file stores ink amounts (CMYK) rather than light: such
// a file is shown through its colour profile, which only the colour tool can
// apply.
namespace CmykFile {

// True for a JPEG whose frame has four components (CMYK or YCCK) and for a
// TIFF whose first image is separated (photometric 5). Reads the device
// from its start; false for anything else or damaged headers.
bool isCmyk(QIODevice& file);

}  // namespace CmykFile

}  // namespace velmora
