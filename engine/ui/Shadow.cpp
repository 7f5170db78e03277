#include "engine/ui/Shadow.h"

namespace engine {

REGISTER_COMPONENT(Shadow);

}  // namespace engine
