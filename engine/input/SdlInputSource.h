#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/input/InputCollector.h"
#include "engine/input/InputSource.h"

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace engine {

// Live devices through SDL: keyboard, mouse (also finger 0), touch screens, the first game
// controller (SDL's mapping; left stick steers, triggers are the pedals) and an accelerometer.
// Needs no window: it starts only SDL's event, controller and sensor parts.
class SdlInputSource : public InputSource {
 public:
  // Null with a message when SDL refuses.
  static std::unique_ptr<SdlInputSource> Open(std::string* error);
  // Without Open nothing of SDL is started; events may still be handed in (tests, a window layer).
  SdlInputSource() = default;
  ~SdlInputSource() override;
  SdlInputSource(const SdlInputSource&) = delete;
  SdlInputSource& operator=(const SdlInputSource&) = delete;

  float deadZone = 0.15f;
  // Drawable size in pixels, for touch coordinates and the bottom-left origin; the window layer keeps
  // it current (resize events update it too).
  int windowWidth = 1280, windowHeight = 720;
  // When true, Next() polls SDL's queue itself and passes on what is not input (quit, window, and focus
  // changes, which it also acts on). A window layer that polls sets it false and calls HandleEvent.
  bool pumpEvents = true;
  std::function<void(const SDL_Event&)> onOtherEvent;

  // True when the event was input only.
  bool HandleEvent(const SDL_Event& event);
  InputRecord Next(double clockSeconds) override;

 private:
  void OpenController(int deviceIndex);
  void CloseController();
  bool opened_ = false;
  InputCollector collector_;
  _SDL_GameController* pad_ = nullptr;
  int padId_ = -1;
  _SDL_Sensor* accel_ = nullptr;
  std::map<long long, int> fingers_;  // SDL finger id → finger id from 1
};

}  // namespace engine
