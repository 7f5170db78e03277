#pragma once
#include <string_view>

#include "engine/physics/WheelCollider.h"

// What a wheel stands on, as the game tells it: after each physics step the weights of the terrain
// layers under its contact go onto the wheel (`groundLayerWeights`), with the grip they give
// (`groundGrip`): mud and grass hold less than dirt and rock. Game code that acts on the ground under a
// wheel (mud, sinking) reads the weights from the wheel.
namespace wheel_ground {

// The grip of a terrain layer, by the name of its texture file ("textures/terrain/mud.png" is mud).
float LayerGrip(std::string_view layerTexture);

// Reads the terrain under the wheel's last contact onto the wheel; off a terrain, or in the air, the
// weights are 0 and the grip is that of the wheel's own curves (1).
void Sample(engine::WheelCollider& wheel);

}  // namespace wheel_ground
