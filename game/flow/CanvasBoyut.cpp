#include "game/flow/CanvasBoyut.h"

using namespace engine;
