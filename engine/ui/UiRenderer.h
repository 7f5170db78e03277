#pragma once
#include "engine/ui/UiMesh.h"

namespace engine {

class Renderer;

// Draws user-interface triangles into the renderer's target, a draw call per batch, each clipped to
// its batch's rectangle; the layout's screen size is stretched to the target's.
void DrawUiMesh(Renderer& renderer, const UiMesh& mesh);

}  // namespace engine
