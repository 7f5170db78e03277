#include "game/vehicle/ATVDireksiyon.h"
