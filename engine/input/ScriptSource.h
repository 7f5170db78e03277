#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputCollector.h"
#include "engine/input/InputSource.h"

namespace engine {

// Input from a text script of timed events, for headless runs (`--input SCRIPT`).
//
// One event a line: `<seconds> <event>`; `#` starts a comment. An event applies in the first frame
// whose frame clock (real time since the start, including that frame) has reached its time; events of
// equal time apply in file order. Events:
//   key <name> down|up|tap          a, 1, space, up, down, left, right, leftshift, f1, escape, ...
//   button <Button> down|up|tap     Jump, Fire1, Fire2, Fire3, Submit, Cancel (their first key)
//   axis <Axis name> <value>|off    sets an axis directly, e.g. `axis Horizontal -0.5`
//   pointer move <x> <y>            pixels, origin bottom left
//   pointer down|up|tap [<button>]  0 left (also finger 0), 1 right, 2 middle
//   pointer scroll <dx> <dy>
//   touch down|move <finger> <x> <y>
//   touch up|cancel <finger>
//   accel <x> <y> <z> | accel off   the motion sensor, in g
//   gamepad connect|disconnect
//   gamepad left|right <x> <y>      sticks, dead zone already applied; connects the gamepad
//   gamepad triggers <left> <right>
//   gamepad button <a|b|x|y|back|guide|start|leftstick|rightstick|leftshoulder|rightshoulder|
//                   dpup|dpdown|dpleft|dpright|0..19> down|up|tap
//   focus lost|gained
// A tap is held for exactly one frame.
class ScriptSource : public InputSource {
 public:
  // Null with "<name>:<line>: <fault>" in `error` when the script is malformed; Load also with
  // "cannot read <path>: <why>" for a directory or a file it cannot open.
  static std::unique_ptr<ScriptSource> Parse(const std::string& text, const std::string& name,
                                             std::string* error);
  static std::unique_ptr<ScriptSource> Load(const std::string& path, std::string* error);

  InputRecord Next(double clockSeconds) override;
  bool finished() const { return next_ >= events_.size(); }

 private:
  struct Event {
    double time;
    std::function<void(InputCollector&)> apply;
  };
  std::vector<Event> events_;
  size_t next_ = 0;
  InputCollector collector_;
};

}  // namespace engine
