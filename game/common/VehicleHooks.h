#pragma once

// Where the vehicle meets components of the environment and the missions that it may not include:
// each of those derives from the hook here, and the vehicle finds it with GetComponent<Hook>().

// On a visible wheel model: the wheel effects that throw mud while the wheel stands in mud.
class WheelMudHook {
 public:
  virtual ~WheelMudHook() = default;
  bool inMud = false;
};

// On the parent of a guide-arrow marker: the spawner of the arrows, which spawns only while `Work`
// says the marker was on screen.
class ArrowSpawnHook {
 public:
  virtual ~ArrowSpawnHook() = default;
  bool Work = false;
};
