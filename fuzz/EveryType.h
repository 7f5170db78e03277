#pragma once
// Every component type of the engine and the game, as the game registers them at start-up, so that the
// shipped scenes and templates parse and a mutation of them reaches past "unknown type".
#include "engine/audio/AudioRegistration.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/RenderRegistration.h"
#include "engine/ui/UiRegistration.h"
#include "game/GameRegistration.h"

namespace fuzz {

inline void RegisterEveryType() {
  engine::RegisterAudioTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterUiTypes();
  RegisterGameTypes();
}

}  // namespace fuzz
