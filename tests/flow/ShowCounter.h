#pragma once
#include "engine/core/Engine.h"

// Stands in for the scene-change hook: counts the "Show" messages it gets.
class ShowCounter : public engine::Component {
 public:
  int shows = 0;
  void Show() { ++shows; }
  static void Describe(engine::TypeBuilder<ShowCounter>& t) { t.Message("Show", &ShowCounter::Show); }
};
