#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

// Sound clips named by scene files, decoded once per run and shared: a tree breaking or a rock hit
// plays the same few clips many times. A clip that cannot be read is logged once and plays nothing.
std::shared_ptr<engine::AudioClip> EnvironmentClip(const engine::AssetRef& clip);
// One of the list at random (engine generator), or null for an empty list.
std::shared_ptr<engine::AudioClip> RandomEnvironmentClip(const std::vector<engine::AssetRef>& clips);
