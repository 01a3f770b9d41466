#pragma once

namespace velmora {

// Whether the machine has a GPU to draw with: a DRM render node. Without one
// OpenGL is Mesa's llvmpipe, which takes about a second longer to start than
// Qt Quick's own software renderer and draws a mostly still window no faster.
bool hasRenderNode();

}  // namespace velmora
