#include "engine/ui/CanvasScaler.h"

namespace engine {

REGISTER_COMPONENT(CanvasScaler);

}  // namespace engine
