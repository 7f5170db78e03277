/*
 * Activates the assigned object during Awake; an unset reference is skipped.
 */
#include "game/flow/CityActivator.h"

using namespace engine;

void CityActivator::Awake() {
  if (Environment) Environment->SetActive(true);
}
