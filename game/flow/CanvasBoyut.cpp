#include "game/flow/CanvasBoyut.h"

using namespace engine;

REGISTER_COMPONENT(CanvasBoyut);
