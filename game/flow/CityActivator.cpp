#include "game/flow/CityActivator.h"

using namespace engine;

REGISTER_COMPONENT(CityActivator);

void CityActivator::Awake() {
  if (Environment) Environment->SetActive(true);
}
