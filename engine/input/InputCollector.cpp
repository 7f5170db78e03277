/*
 * Device events change the held state between calls to Take, which copies that state into a record
 * and then moves it one step on. down_ is what the record shows, while fresh_ and releaseLater_
 * hold back the release of a key that went down since the last Take. Left-button changes go
 * through KeyDown or KeyUp first and then drive finger 0. Take should run once per frame, because
 * each call advances touch phases and empties the scroll sum.
 */
#include "engine/input/InputCollector.h"

namespace engine {

void InputCollector::KeyDown(KeyCode key) {
  if (!focused_ || suppressed_.count(key) || key == KeyCode::None) return;
  if (down_.insert(key).second) fresh_.insert(key);
  // A new press cancels a release still waiting from this frame, so the key stays held after Take.
  releaseLater_.erase(key);
}

void InputCollector::KeyUp(KeyCode key) {
  suppressed_.erase(key);
  if (!down_.count(key)) return;
  if (fresh_.count(key))
    releaseLater_.insert(key);
  else
    down_.erase(key);
}

void InputCollector::PointerMove(Vector2 position) {
  pointer_ = position;
  if (fingers_.count(0)) TouchMove(0, position);
}

void InputCollector::PointerButton(int button, bool down) {
  if (button < 0 || button > 4) return;
  KeyCode key = static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
  // A code waiting in releaseLater_ counts as up here though down_ still holds it, so a click
  // inside one frame gives both TouchDown and TouchUp.
  bool wasDown = down_.count(key) && !releaseLater_.count(key);
  if (down)
    KeyDown(key);
  else
    KeyUp(key);
  bool isDown = down_.count(key) && !releaseLater_.count(key);
  if (button != 0 || wasDown == isDown) return;
  if (isDown)
    TouchDown(0, pointer_);
  else
    TouchUp(0);
}

void InputCollector::TouchDown(int fingerId, Vector2 position) {
  if (!focused_) return;
  // A finger still down, or lifted in this frame and not yet reported as such, keeps its entry.
  if (fingers_.count(fingerId)) return;
  fingers_[fingerId] = Finger{position, position};
}

void InputCollector::TouchMove(int fingerId, Vector2 position) {
  auto it = fingers_.find(fingerId);
  if (it != fingers_.end() && !it->second.up) it->second.position = position;
}

void InputCollector::TouchUp(int fingerId, bool canceled) {
  auto it = fingers_.find(fingerId);
  if (it == fingers_.end() || it->second.up) return;
  it->second.up = true;
  it->second.canceled = canceled;
}

void InputCollector::FocusLost() {
  focused_ = false;
  down_.clear();
  fresh_.clear();
  releaseLater_.clear();
  // The entries stay in the map, because Take still has to report each cancellation before it
  // erases the finger.
  for (auto& [id, f] : fingers_)
    if (!f.up) f.up = f.canceled = true;
  gamepad_.leftStick = gamepad_.rightStick = Vector2();
  gamepad_.leftTrigger = gamepad_.rightTrigger = 0;
}

void InputCollector::FocusGained(const std::set<KeyCode>& held) {
  focused_ = true;
  suppressed_ = held;
}

InputRecord InputCollector::Take() {
  InputRecord r;
  r.keys.assign(down_.begin(), down_.end());
  r.axes.assign(axes_.begin(), axes_.end());
  r.mousePosition = pointer_;
  r.mouseScroll = scroll_;
  r.hasSensor = hasSensor_;
  if (hasSensor_) r.acceleration = acceleration_;
  r.gamepad = gamepad_;
  r.focused = focused_;
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    Finger& f = it->second;
    Touch t;
    t.fingerId = it->first;
    t.position = f.position;
    bool remove = false;
    // Tested before up, so a tap within one frame gives Began now and Ended from the next Take.
    if (f.began) {
      t.phase = TouchPhase::Began;
      f.began = false;
    } else if (f.up) {
      t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      t.deltaPosition = f.position - f.reported;
      remove = true;
    } else {
      t.deltaPosition = f.position - f.reported;
      t.phase = t.deltaPosition == Vector2() ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    f.reported = f.position;
    r.touches.push_back(t);
    it = remove ? fingers_.erase(it) : std::next(it);
  }
  scroll_ = Vector2();
  fresh_.clear();
  for (KeyCode k : releaseLater_) down_.erase(k);
  releaseLater_.clear();
  return r;
}

}  // namespace engine
