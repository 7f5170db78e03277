/*
 * Turns engine lifecycle callbacks into text, so that a test can compare their order across
 * objects. A Recorder takes its label from a shared slot while it is being constructed, and its
 * callbacks append to one static journal, which nothing here empties.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"

// A component that writes every lifecycle call it gets into a shared journal, as "<label>.<call>".
struct Journal {
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
  static std::string Joined() {
    std::string out;
    for (auto& s : lines()) out += (out.empty() ? "" : " ") + s;
    return out;
  }
};

class Recorder : public engine::Component {
 public:
  static std::string& nextLabel() {
    static std::string l = "r";
    return l;
  }
  std::string label = nextLabel();
  void Note(const char* what) { Journal::lines().push_back(label + "." + what); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

// The slot keeps the label afterwards, so a Recorder added without this helper takes the last
// label set, or "r" at first.
inline Recorder* AddRecorder(engine::GameObject* o, const std::string& label) {
  Recorder::nextLabel() = label;  // before Awake runs
  return o->AddComponent<Recorder>();
}
