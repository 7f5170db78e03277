/*
 * Runs a timed attempt from start to finish. Awake finds the counter widgets, Start brings up the
 * ghost of the stored best run, and each Update advances the clock, records the player's poses and
 * animates the counter. The player's entry leads to Finish, which stops the clock, stores a better
 * time with its poses and then ends the level.
 */
#include "game/missions/ChallangeFinisher.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/platform/GameService.h"
#include "engine/scene/SceneBuilder.h"
#include "game/common/GameKeys.h"
#include "game/common/LevelEnd.h"
#include "game/common/LevelOps.h"

using namespace engine;

namespace {
// Logs a missing object or component and returns null, so the users of these widgets check for
// null.
template <typename T>
T* Take(const char* name) {
  GameObject* o = GameObject::Find(name);
  T* c = o ? o->GetComponent<T>() : nullptr;
  if (!c) Log::Error("ChallangeFinisher: nothing to show on \"", name, "\"");
  return c;
}

std::string CurrentKey() {
  return keys::ChallangeKey(Engine::current().activeSceneIndex(), keys::LevelState.Get());
}
}  // namespace

std::string ChallangeFinisher::Display(float seconds) {
  long long whole = std::llround(static_cast<double>(seconds));
  std::string digits = std::to_string(whole < 0 ? 0 : whole);
  // 7.6 s rounds to 8, is padded to "0008" and becomes "00:08". The padding also guarantees the
  // two digits the colon is placed before.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  digits.insert(digits.size() - 2, ":");
  return digits;
}

int64_t ChallangeFinisher::Score(float seconds) {
  return static_cast<int64_t>(std::floor(static_cast<double>(seconds) * 1000.0));
}

void ChallangeFinisher::Awake() {
  GameObject* sayacs = GameObject::Find("Sayacs");
  if (!sayacs || sayacs->transform()->childCount() == 0)
    Log::Error("ChallangeFinisher: no counter panel under \"Sayacs\"");
  else
    sayacs->transform()->GetChild(0)->gameObject()->SetActive(true);
  myText = Take<Text>("FilText");
  Im1 = Take<RawImage>("Rotate1");
  Im2 = Take<RawImage>("Rotate2");
  myFill = Take<Image>("FillerT");
}

void ChallangeFinisher::Start() {
  run_.key = CurrentKey();
  if (!ghostTemplate) return;
  ghost::Run best;
  std::string path = ghost::PathFor(run_.key);
  if (path.empty() || !ghost::Load(path, run_.key, &best)) return;
  // Load refuses a run without poses, so there is a first one. It is copied here, before the run
  // is moved into the replay.
  ghost::Pose first = best.poses.front();
  GameObject* shown = Instantiate(ghostTemplate, first.position, first.rotation);
  if (!shown) return;
  ChallengeGhost* replay = shown->AddComponent<ChallengeGhost>();
  replay->run = std::move(best);
}

void ChallangeFinisher::Sample() {
  GameObject* player = GameObject::FindWithTag("Player");
  if (!player || run_.poses.size() >= ghost::kMaxSamples) return;
  // Pose i must stand for time i / kSampleRate, because playback finds poses by index. A long
  // frame therefore adds the same pose several times, and taking the next due time from the pose
  // count avoids a growing rounding error.
  while (nextSample_ <= Count) {
    run_.poses.push_back({player->transform()->position(), player->transform()->rotation()});
    nextSample_ = static_cast<float>(run_.poses.size()) / ghost::kSampleRate;
  }
}

void ChallangeFinisher::Update() {
  float dt = Time::deltaTime();
  if (!Once) {
    Count += dt;
    Sample();
  }
  if (myFill) {
    // The exact comparisons work because Clamp01 returns exactly 0 or 1 at the ends. The fill
    // turns round there and takes one second each way.
    if (myFill->fillAmount == 1.0f) myFill->fillClockwise = true;
    if (myFill->fillAmount == 0.0f) myFill->fillClockwise = false;
    myFill->fillAmount = Mathf::Clamp01(myFill->fillAmount + (myFill->fillClockwise ? -dt : dt));
  }
  if (Im1) Im1->transform()->Rotate(Vector3(0, 0, 160 * dt));
  if (Im2) Im2->transform()->Rotate(Vector3(0, 0, 80 * dt));
  if (myText) myText->text = Display(Count);
}

void ChallangeFinisher::OnTriggerEnter(Collider* other) {
  if (!level_ops::IsPlayer(other) || Once) return;
  Finish();
}

void ChallangeFinisher::Finish() {
  // Set first: it stops the clock and the sampling, and keeps a second entry from finishing again.
  Once = true;
  const std::string key = CurrentKey();
  // An equal time does not replace the stored one.
  if (!Prefs::HasKey(key) || Prefs::GetFloat(key) > Count) {
    Prefs::SetFloat(key, Count);
    // The ghost follows the stored best time: only a better run replaces it.
    run_.key = key;
    run_.time = Count;
    if (std::string path = ghost::PathFor(key); !path.empty() && !run_.poses.empty())
      ghost::SaveInBackground(path, run_);
  }
  GameService* service = GameService::current();
  // Each finish is reported while signed in, not just a new best.
  if (!AchivCode.empty() && service && service->IsSignedIn())
    service->ReportScore(Score(Count), AchivCode, [](bool) {});
  // If the vehicle could not be held, the level is not marked as won.
  if (!level_ops::FreezeAndStop("ChallangeFinisher")) return;
  level_end::Succeed("ChallangeFinisher");
}
