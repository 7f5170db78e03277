#include "game/vehicle/TolvaDashboardInputs.h"

REGISTER_COMPONENT(TolvaDashboardInputs);
