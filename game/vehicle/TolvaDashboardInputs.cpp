#include "game/vehicle/TolvaDashboardInputs.h"
