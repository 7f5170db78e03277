// The heaviest combat moment, headless and without drawing: six turrets firing at a truck (each shot
// heard), their bullets in flight, a missile salvo from its roof every 1.2 s, and a blast throwing forty
// pieces of debris. The CPU time is per frame (1/60 s); after the fight the counters say how many of the
// objects it made are left once their lifetimes are over (none should be).
#include <benchmark/benchmark.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneBuilder.h"
#include "game/GameRegistration.h"
#include "game/combat/Explosions.h"
#include "game/combat/Turret.h"
#include "game/combat/Weapons.h"
#include "game/common/LevelEnd.h"

using namespace engine;

namespace {

TemplateRef Content(const char* name) { return {name, GAME_CONTENT_DIR}; }

static void BM_CombatFrame(benchmark::State& state) {
  static bool registered = (RegisterEveryType(), true);
  (void)registered;
  Prefs::Install(nullptr);
  AudioSource::contentRoot = GAME_CONTENT_DIR;
  Log::SetConsole(false);  // the damage bar is not here: every hit's "BulletTime" warns
  Engine engine;
  PhysicsWorld physics;
  Time::SetFixedDeltaTime(0.02f);
  GameObject::Create("GameCanvas")->AddComponent<LevelEndFlags>();
  GameObject::Create("CarDamage");
  GameObject* ground = GameObject::Create("Ground");
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->size = {400, 1, 400};
  GameObject* truck = GameObject::Create("Truck");
  truck->tag = "Player";
  truck->transform()->SetPosition({1, 1.2f, 1});
  truck->AddComponent<BoxCollider>()->size = {2.4f, 2, 6};
  truck->AddComponent<Rigidbody>()->mass = 4000;
  GameObject* roof = GameObject::Create("car_roof_mod6B_Launcher");
  roof->transform()->SetParent(truck->transform(), false);
  roof->transform()->SetLocalPosition({0, 1.5f, 0});
  auto* launcher = roof->AddComponent<MissileLauncher>();
  launcher->Count = 3;
  launcher->Missile = Content("Missile");
  for (float x : {-0.4f, 0.0f, 0.4f}) {
    GameObject* dot = GameObject::Create("Dot");
    dot->transform()->SetParent(roof->transform(), false);
    dot->transform()->SetLocalPosition({x, 0, 0.5f});
    launcher->Dots.push_back(dot->transform());
  }
  std::vector<Turret*> turrets;
  for (int i = 0; i < 6; ++i) {
    float a = i * 1.047f;
    GameObject* gun = GameObject::Create("Turret");
    gun->transform()->SetPosition({1 + 30 * std::cos(a), 3, 1 + 30 * std::sin(a)});
    gun->AddComponent<AudioSource>()->playOnAwake = false;
    auto* t = gun->AddComponent<Turret>();
    t->Bullet = Content("TurretBullet");
    t->myClip = {"sounds/turret_shot.ogg"};
    t->myTarget = truck->GetComponent<Rigidbody>();
    turrets.push_back(t);
  }
  engine.RunFrames(10);
  const size_t calm = engine.objectCount();
  for (Turret* t : turrets) t->Fire = true;
  int frame = 0;
  for (auto _ : state) {
    if (frame % 72 == 0) launcher->Fire();
    if (frame % 300 == 30) {  // a blast next to the truck, with its debris
      GameObject* blast = GameObject::Create("Blast");
      blast->transform()->SetPosition({8, 0.5f, 8});
      GameObject::Create("Fireball")->transform()->SetParent(blast->transform(), false);
      blast->transform()->GetChild(0)->gameObject()->SetActive(false);
      blast->AddComponent<Destroyer>()->myTime = 5;
      auto* e = blast->AddComponent<ExplosionBig>();
      e->force = 4e6f;
      e->radius = 12;
      for (int i = 0; i < 40; ++i) {
        GameObject* d = Instantiate(Content("Debris"), {8 + (i % 8) * 0.7f - 2.5f, 0.3f + (i / 8) * 0.45f, 8},
                                    Quaternion::identity());
        e->myObjects.push_back(d->GetComponent<Rigidbody>());
      }
      e->Patlat = true;
    }
    engine.Frame(1.0 / 60);
    ++frame;
  }
  state.counters["objects_in_fight"] = static_cast<double>(engine.objectCount() - calm);
  for (Turret* t : turrets) t->Stop = true;
  engine.RunFrames(10 * 60);  // every lifetime runs out (bullets and missiles 5 s, debris 6 s, holes 8 s)
  state.counters["objects_left_over"] = static_cast<double>(engine.objectCount()) - static_cast<double>(calm);
  engine.DestroySceneObjects();
}
BENCHMARK(BM_CombatFrame)->Iterations(1200)->Unit(benchmark::kMillisecond);

}  // namespace
