#include "engine/render/Light.h"

namespace engine {}  // namespace engine
