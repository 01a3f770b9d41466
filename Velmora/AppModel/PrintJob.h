#pragma once

#include "Velmora/AppModel/JobContext.h"
#include "Velmora/AppModel/Phase.h"
#include "Velmora/Basics/PrintPreset.h"

#include <QImage>
#include <QPointF>
#include <QSize>

namespace velmora {

// The print: the source (or its cutout) enlarged when too small, cropped or
// fitted onto the exact canvas of paper plus bleed around the focus, the text
// drawn in, written as PNG or converted to CMYK by velink, with a companion
// PDF whose text stays vector text when there is text.
namespace PrintJob {

Output makePrint(const JobContext& context, const PrintPreset& preset);

// Centimetres as the facts show them: "21", "21.3".
QString centimetres(double mm);

}  // namespace PrintJob

}  // namespace velmora
