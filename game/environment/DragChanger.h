#pragma once
#include <vector>

#include "engine/core/Engine.h"

namespace engine {
class Collider;
}
class TolvaCarControllerV2;

// A drag zone (mud, deep water): the vehicle inside it gets `MyDrag` as its environment drag. Zones may
// overlap: the last one entered that the vehicle is still inside applies, and the base drag comes back
// only when it has left them all.
class DragChanger : public engine::Component {
 public:
  float MyDrag = 0;

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void OnDisable() override;

  static void Describe(engine::TypeBuilder<DragChanger>& t) { ENGINE_FIELDS(t, MyDrag); }

 private:
  // The zones each vehicle is inside, in the order it entered them.
  struct Inside {
    engine::Ref<TolvaCarControllerV2> car;
    std::vector<engine::Ref<DragChanger>> zones;
  };
  static std::vector<Inside>& Vehicles();
  static void Apply(Inside& in);
  void Leave(TolvaCarControllerV2* car);
};
