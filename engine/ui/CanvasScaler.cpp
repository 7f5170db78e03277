#include "engine/ui/CanvasScaler.h"

namespace engine {}  // namespace engine
