/*
 * Lists /dev/dri for renderD* entries; QDir::System admits device files.
 */
#include "Velmora/platform/GraphicsDevice.h"

#include <QDir>

namespace velmora {

bool hasRenderNode() {
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

}  // namespace velmora
