#include "game/vehicle/ATVDireksiyon.h"

REGISTER_COMPONENT(ATVDireksiyon);
