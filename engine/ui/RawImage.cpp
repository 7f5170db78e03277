#include "engine/ui/RawImage.h"

namespace engine {

REGISTER_COMPONENT(RawImage);

}  // namespace engine
