#include "engine/ui/Image.h"

namespace engine {}  // namespace engine
