#include "engine/ui/Image.h"

namespace engine {

REGISTER_COMPONENT(Image);

}  // namespace engine
