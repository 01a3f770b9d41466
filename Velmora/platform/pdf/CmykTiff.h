#pragma once

#include "Velmora/platform/pdf/CmykPicture.h"

#include <QString>

namespace velmora {

// Reads the CMYK TIFF the colour tool writes (8 bits, four inks, samples
// interleaved, in strips, with its printer profile embedded) as samples for
// a PDF background, without converting its colours.
namespace CmykTiff {

// Throws PlatformError for a missing or unreadable file or any other
// kind of TIFF.
CmykPicture read(const QString& path);

}  // namespace CmykTiff

}  // namespace velmora
