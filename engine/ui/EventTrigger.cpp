/*
 * Registers EventTrigger as a component; its methods are inline in the header.
 */
#include "engine/ui/EventTrigger.h"

namespace engine {

REGISTER_COMPONENT(EventTrigger);

}  // namespace engine
