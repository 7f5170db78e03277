#include "engine/ui/Shadow.h"

namespace engine {}  // namespace engine
