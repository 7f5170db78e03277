#include "game/flow/Achivementer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/platform/GameService.h"
#include "engine/platform/MainThreadQueue.h"

using namespace engine;

void Achivementer::Start() {
  if (Starts) Report();
}

void Achivementer::OnTriggerEnter(Collider* other) {
  // Only the player uses the trigger up.
  if (!other || !other->gameObject()->CompareTag("Player") || Once) return;
  Once = true;
  Report();
}

void Achivementer::Report() {
  for (const std::string& id : {Ach1Code, Ach2Code}) {
    GameService* service = GameService::current();
    if (!service || !service->IsSignedIn()) return;
    // The service may answer on a thread of its own; the log line is written on the main thread.
    service->ReportProgress(
        id, 100.0, OnMainThread<bool>([](bool ok) {
          Log::Info(ok ? "You've successfully logged in" : "Login failed for some reason");
        }));
  }
}
