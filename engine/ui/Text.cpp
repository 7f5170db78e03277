#include "engine/ui/Text.h"

namespace engine {}  // namespace engine
