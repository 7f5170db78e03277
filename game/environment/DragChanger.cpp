/*
 * Keeps one list, shared by all zones, of vehicles and the zones each is inside, and messages a
 * vehicle its drag whenever its zones change. Entering appends a zone, leaving or disabling
 * removes it, and Apply then reads the last one left.
 */
#include "game/environment/DragChanger.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "game/vehicle/TolvaCarControllerV2.h"

using namespace engine;

std::vector<DragChanger::Inside>& DragChanger::Vehicles() {
  static std::vector<Inside> vehicles;
  // Pruning destroyed vehicles can shift the entries, so no reference or iterator into the list
  // may be kept across another call.
  std::erase_if(vehicles, [](const Inside& in) { return !in.car; });
  return vehicles;
}

void DragChanger::Apply(Inside& in) {
  std::erase_if(in.zones, [](const Ref<DragChanger>& z) { return !z; });
  GameObject* car = in.car->gameObject();
  if (in.zones.empty())
    car->SendMessage("DragReduce");
  else
    car->SendMessage("DragHigher", in.zones.back()->MyDrag);
}

void DragChanger::OnTriggerEnter(Collider* other) {
  auto* car = other->gameObject()->GetComponent<TolvaCarControllerV2>();
  if (!car) return;
  auto& all = Vehicles();
  auto it = std::find_if(all.begin(), all.end(), [car](const Inside& in) { return in.car == car; });
  if (it == all.end()) it = all.insert(all.end(), Inside{car, {}});
  // Entering again moves the zone to the end instead of listing it twice: A, B and then A gives B,
  // A, and A's drag applies.
  std::erase_if(it->zones, [this](const Ref<DragChanger>& z) { return z == this; });
  it->zones.emplace_back(this);
  Apply(*it);
}

void DragChanger::Leave(TolvaCarControllerV2* car) {
  auto& all = Vehicles();
  for (Inside& in : all)
    if (in.car == car) {
      std::erase_if(in.zones, [this](const Ref<DragChanger>& z) { return !z || z == this; });
      Apply(in);
    }
}

void DragChanger::OnTriggerExit(Collider* other) {
  if (auto* car = other->gameObject()->GetComponent<TolvaCarControllerV2>()) Leave(car);
}

// A zone switched off or removed under the vehicle lets go of it, as leaving would.
void DragChanger::OnDisable() {
  // The cars are collected first because Leave calls Vehicles(), which may erase from the list
  // being walked.
  std::vector<Ref<TolvaCarControllerV2>> cars;
  for (Inside& in : Vehicles())
    if (std::any_of(in.zones.begin(), in.zones.end(),
                    [this](const Ref<DragChanger>& z) { return z == this; }))
      cars.push_back(in.car);
  for (auto& car : cars)
    if (car) Leave(car.get());
}
