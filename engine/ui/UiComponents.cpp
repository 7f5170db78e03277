#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"

namespace engine {
REGISTER_COMPONENT(CanvasScaler);
REGISTER_COMPONENT(Text);
}  // namespace engine
