#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

// Runs press bindings set from scene files: target objects and, at the same index, the message to send
// them and an optional argument written as text ("3", "0.5", "true", "Level2"), converted to what the
// receiving handler takes. An absent target is skipped.
void InvokeBindings(const std::vector<Ref<GameObject>>& targets, const std::vector<std::string>& messages,
                    const std::vector<std::string>& arguments);

}  // namespace engine
