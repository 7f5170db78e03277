#include "engine/ui/Text.h"

namespace engine {

REGISTER_COMPONENT(Text);

}  // namespace engine
