#pragma once

namespace engine {

// Makes the component types of the physics library known by name (scene files, AddComponent by name, the
// scene checker). Called once at start-up by whoever links the library; calling it again is harmless.
void RegisterPhysicsTypes();

}  // namespace engine
