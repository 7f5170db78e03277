/*
 * Sends the key on the first "Player" contact and ignores later ones, even if "InfoText" was not
 * found.
 */
#include "game/flow/TextTrigger.h"

#include "engine/physics/Collider.h"

using namespace engine;

void TextTrigger::OnTriggerEnter(Collider* other) {
  if (once || !other || !other->gameObject()->CompareTag("Player")) return;
  if (GameObject* info = GameObject::Find("InfoText")) info->SendMessage("LangThis", s);
  once = true;
}
