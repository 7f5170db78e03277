#pragma once
#include "engine/core/Component.h"

// Marks a canvas; carries nothing.
class CanvasBoyut : public engine::Component {};
