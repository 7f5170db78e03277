#include "engine/render/Light.h"

namespace engine {

REGISTER_COMPONENT(Light);

}  // namespace engine
