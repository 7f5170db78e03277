#include "tests/render/DriverSanitizerHooks.h"
