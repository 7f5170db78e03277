/*
 * Feeds live SDL devices into a collector and takes one input record a frame. Keys, mouse, touches
 * and pad buttons arrive as events through HandleEvent, whether Next polls the queue or a window
 * layer hands them in. Sticks, triggers and the accelerometer are read as they stand in Next,
 * after the events it polls. Pad buttons travel as joystick keys, apart from the stick state, so
 * losing the pad must release them one by one. A window layer must hand in its events before Next
 * for them to show in that frame's record.
 */
#include "engine/input/SdlInputSource.h"

#include <SDL.h>

#include <set>

#include "engine/input/DeadZone.h"

namespace engine {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;

KeyCode FromSdl(SDL_Keycode k) {
  if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) return static_cast<KeyCode>(k);
  if (k >= SDLK_F1 && k <= SDLK_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // Android's back key
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

// SDL numbers the middle button 2 and the right 3; here right is 1 and middle 2, as in the
// scripts.
int MouseButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

float Axis(Sint16 v) { return v / 32767.0f; }

}  // namespace

std::unique_ptr<SdlInputSource> SdlInputSource::Open(std::string* error) {
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    if (error) *error = std::string("no input devices: ") + SDL_GetError();
    return nullptr;
  }
  auto s = std::make_unique<SdlInputSource>();
  // Set as soon as the subsystems are up, so that the destructor gives them back exactly when Open
  // took them.
  s->opened_ = true;
  for (int i = 0; i < SDL_NumJoysticks() && !s->pad_; ++i)
    if (SDL_IsGameController(i)) s->OpenController(i);
  for (int i = 0; i < SDL_NumSensors() && !s->accel_; ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) s->accel_ = SDL_SensorOpen(i);
  return s;
}

SdlInputSource::~SdlInputSource() {
  CloseController();
  if (accel_) SDL_SensorClose(accel_);
  if (opened_) SDL_QuitSubSystem(kSubsystems);
}

void SdlInputSource::OpenController(int deviceIndex) {
  pad_ = SDL_GameControllerOpen(deviceIndex);
  // A device index serves for opening: later events name the pad by its instance id, which stays
  // the same while indices shift as devices come and go.
  if (pad_) padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
}

void SdlInputSource::CloseController() {
  if (pad_) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  padId_ = -1;
  collector_.SetGamepad(GamepadState());
  for (int b = 0; b < 20; ++b) collector_.KeyUp(JoystickButton(b));
}

bool SdlInputSource::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return true;
      KeyCode k = FromSdl(e.key.keysym.sym);
      if (e.type == SDL_KEYDOWN)
        collector_.KeyDown(k);
      else
        collector_.KeyUp(k);
      return true;
    }
    // Touch screens also send mouse events and the reverse; each is taken from its own device only.
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      // SDL counts y from the top, the engine from the bottom: in a window 720 high, y 0 becomes
      // 719 and y 719 becomes 0.
      collector_.PointerMove(
          Vector2(static_cast<float>(e.motion.x), static_cast<float>(windowHeight - 1 - e.motion.y)));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      // The pointer moves first so that the press or release happens at the event's own position.
      collector_.PointerMove(
          Vector2(static_cast<float>(e.button.x), static_cast<float>(windowHeight - 1 - e.button.y)));
      collector_.PointerButton(MouseButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      return true;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      collector_.Scroll(Vector2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
      // Finger positions come as fractions of the window: y 0.25 at a height of 720 gives 540 from
      // the bottom.
      Vector2 p(e.tfinger.x * windowWidth, (1 - e.tfinger.y) * windowHeight);
      long long sdlId = static_cast<long long>(e.tfinger.fingerId);
      auto it = fingers_.find(sdlId);
      if (e.type == SDL_FINGERDOWN) {
        if (it != fingers_.end()) return true;
        // Takes the lowest free number: with 1 and 3 down, a new finger becomes 2.
        std::set<int> used;
        for (auto& [_, id] : fingers_) used.insert(id);
        int id = 1;
        while (used.count(id)) ++id;
        fingers_[sdlId] = id;
        collector_.TouchDown(id, p);
      } else if (it != fingers_.end()) {
        collector_.TouchMove(it->second, p);
        if (e.type == SDL_FINGERUP) {
          collector_.TouchUp(it->second);
          fingers_.erase(it);
        }
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // In this event "which" is a device index, in the removal below an instance id. The opened_
      // test keeps a source made without Open from opening SDL devices.
      if (!pad_ && opened_) OpenController(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pad_ && e.cdevice.which == padId_) CloseController();
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // The bound matches the loop in CloseController, which would not release a button past 19.
      if (e.cbutton.which != padId_ || e.cbutton.button >= 20) return true;
      if (e.type == SDL_CONTROLLERBUTTONDOWN)
        collector_.KeyDown(JoystickButton(e.cbutton.button));
      else
        collector_.KeyUp(JoystickButton(e.cbutton.button));
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        collector_.FocusLost();
        // Fingers down at this point are forgotten, so their later moves and lifts find no entry
        // and are ignored.
        fingers_.clear();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        // Keys still held as focus returns must not read as fresh presses.
        std::set<KeyCode> held;
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        // The state array goes by scancode, while presses were recorded by keycode, so each held
        // key is translated the way the events were.
        for (int sc = 0; state && sc < count; ++sc)
          if (state[sc]) held.insert(FromSdl(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc))));
        collector_.FocusGained(held);
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        windowWidth = e.window.data1;
        windowHeight = e.window.data2;
      }
      return false;  // the window layer wants these too
    default: return false;
  }
}

InputRecord SdlInputSource::Next(double) {
  if (pumpEvents && opened_) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (!HandleEvent(e) && onOtherEvent) onOtherEvent(e);
  }
  if (pad_ && collector_.focused()) {
    GamepadState g;
    g.connected = true;
    auto axis = [&](SDL_GameControllerAxis a) { return Axis(SDL_GameControllerGetAxis(pad_, a)); };
    // SDL's y axes point down; ours point up.
    g.leftStick =
        StickDeadZone(Vector2(axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)), deadZone);
    g.rightStick =
        StickDeadZone(Vector2(axis(SDL_CONTROLLER_AXIS_RIGHTX), -axis(SDL_CONTROLLER_AXIS_RIGHTY)), deadZone);
    g.leftTrigger = TriggerDeadZone(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), deadZone);
    g.rightTrigger = TriggerDeadZone(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), deadZone);
    collector_.SetGamepad(g);
  } else if (pad_) {
    // Without focus the pad stays connected, but its sticks and triggers read as at rest.
    GamepadState g;
    g.connected = true;
    collector_.SetGamepad(g);
  }
  if (accel_) {
    float v[3] = {};
    // SDL gives metres per second squared; the division makes a reading of 9.80665 into 1 g. After
    // a failed read the sensor is not set again.
    if (SDL_SensorGetData(accel_, v, 3) == 0)
      collector_.SetSensor(Vector3(v[0], v[1], v[2]) / SDL_STANDARD_GRAVITY);
  }
  return collector_.Take();
}

}  // namespace engine
