#pragma once
#include <cstdint>

namespace engine {

class Engine;

// A digest of what a replay must reproduce: every object's name, tag, layer, active flag, local
// transform and component types with their enabled flags (tree order), the clocks and frame count,
// and the random generator's state. Floats are hashed by their bits, so any drift shows.
uint64_t StateHash(const Engine& engine);

}  // namespace engine
