/*
 * Keeps a running Heat value for the player's vehicle and turns it into a gauge, a warning, a
 * stall and a failed level. Each Update reads throttle and RPM from the controller, adds heat,
 * subtracts cooling, then redraws the gauge from Heat / HeatLimit. On land cooling waits for Dus,
 * which the Dusur and Idle timer sets; in water it applies at once. Past the limit EngineDown
 * takes control away and starts the coroutine that ends the level.
 */
#include "game/vehicle/EngineHeat.h"

#include "engine/core/Log.h"
#include "engine/physics/Joints.h"
#include "engine/scene/SceneBuilder.h"
#include "game/common/LevelEnd.h"

using namespace engine;

void EngineHeat::Start() {
  water = 1;
  if (GameObject* kapot = GameObject::Find("kapot")) myKapot = kapot;
  FindCar();
  if (!TissSound.path.empty()) {
    std::string error;
    tiss_ = AudioClip::Load(AudioSource::contentRoot + "/" + TissSound.path, &error);
    if (!tiss_) Log::Error("EngineHeat: ", error);
  }
}

// HeatLimit is overwritten with the vehicle's own value; until a vehicle is found, Update does
// nothing.
void EngineHeat::FindCar() {
  myCar = TolvaCarControllerV2::OfPlayer();
  if (myCar) HeatLimit = myCar->HeatLimit;
}

void EngineHeat::Update() {
  // The level set-up may activate the vehicle after this starts: look again until there is one.
  if (!myCar) FindCar();
  if (!myCar) return;
  float dt = Time::deltaTime();
  float m = myCar->motorInput;
  float r = myCar->maxEngineRPM != 0 ? myCar->EngineRPM / myCar->maxEngineRPM : 0.0f;
  // At full throttle and top RPM, fwd adds 0.25 heat a second and rwd 0.5, so the same driving
  // heats twice as fast in rwd.
  if (myCar->fwd)
    Heat += dt * m * r * 0.25f;
  else if (myCar->rwd)
    Heat += dt * m * r * 0.5f;
  // Any throttle restarts the count: cooling waits 5 s from the last release, not from the first.
  if (m != 0) {
    Dus = false;
    BirKereci = false;
  }
  // BirKereci is true while a timer waits, so a resting throttle starts one timer and not one a
  // frame.
  if (m == 0 && !BirKereci) Dusur();
  // The water term goes with the square of the frame time, so it cools twice as fast at 30 fps.
  if (water > 1)
    Heat -= dt * water * dt + dt * 0.25f * (1 - m);
  else if (water == 1 && Dus)
    Heat -= dt * dt + dt * 0.25f * (1 - m);
  if (Heat < 0) Heat = 0;
  // A limit of 0 or less switches the stall off; it also makes the share below 0, which avoids a
  // division by zero.
  if (HeatLimit > 0 && Heat > HeatLimit && !down) EngineDown();

  // The meter's length takes the raw share and may pass 1, while the colour takes the clamped one:
  // a share of 0.4 gives (1, 0.6, 0.6), and 1 or more gives pure red.
  float share = HeatLimit > 0 ? Heat / HeatLimit : 0.0f;
  float b = Mathf::Clamp01(share);
  Color c{1, 1 - b, 1 - b, 1};
  if (HeatMeter) HeatMeter->SetLocalScale({share, 1, 1});
  if (HeatFiller) HeatFiller->color = c;
  if (HeatIc) HeatIc->color = c;
  if (share > 0.9f) {
    // The icon pulses by up to 0.1 above its resting scale; the else branch puts that resting
    // scale back once the share falls to 0.9 or less.
    float p = Mathf::PingPong(static_cast<float>(Time::time()), 0.1f);
    if (HeatIc) HeatIc->transform()->SetLocalScale({0.37f + p, 0.85f + p, 0.85f});
    if (!MsgOnce) StartCoroutine(Warn());
  } else if (HeatIc && HeatIc->transform()->localScale().x != 0.37f) {
    HeatIc->transform()->SetLocalScale({0.37f, 0.85f, 0.85f});
  }
}

Routine EngineHeat::Idle(int count) {
  co_await WaitForSeconds(5);
  // Release, throttle at 3 s, release at 4 s: the first timer ends at 5 s with count 1 against
  // idleCount_ 2 and does nothing; the second starts the cooling at 9 s.
  if (BirKereci && count == idleCount_) {
    Dus = true;
    BirKereci = false;
  }
}

void EngineHeat::Dusur() {
  if (BirKereci) return;
  BirKereci = true;
  StartCoroutine(Idle(++idleCount_));
}

Routine EngineHeat::Warn() {
  // Stays true through the 10 s wait, which spaces the messages; if the engine is still hot
  // afterwards, Update starts another warning.
  MsgOnce = true;
  if (GameObject* info = GameObject::Find("InfoText"))
    info->SendMessage("LangThis", std::string("HeatHigh"));
  else
    Log::Warning("EngineHeat: no object \"InfoText\" for the heat warning");
  co_await WaitForSeconds(10);
  MsgOnce = false;
}

void EngineHeat::EngineDown() {
  if (down || !myCar) return;  // the stall happens once a level
  down = true;
  myCar->canControl = false;
  myCar->EngineRPM = 0;
  if (GameObject* cam = GameObject::FindWithTag("CamObject")) {
    cam->SendMessage("GetPos", Vector3{0, 1, 4});
    cam->SendMessage("GetRot", Vector3{0, 180, 4});
  }
  if (myKapot) {
    if (!Mist.name.empty())
      if (GameObject* steam = Instantiate(Mist, myKapot->transform()->position(), Quaternion::identity()))
        steam->transform()->SetParent(myCar->transform());
    if (auto* hinge = myKapot->GetComponent<HingeJoint>()) {
      // Limits of 70 to 90 degrees exclude the closed position, so the hinge is held open.
      hinge->useLimits = true;
      hinge->limits.min = 70;
      hinge->limits.max = 90;
      hinge->limits.bounciness = 0;
    }
  } else {
    Log::Error("EngineHeat: no object \"kapot\": the stalled engine shows no steam");
  }
  StartCoroutine(FailLater());
}

Routine EngineHeat::FailLater() {
  co_await WaitForSeconds(8);
  level_end::Fail("EngineHeat", level_end::Find::ByTag);
}

void EngineHeat::GetinWater() {
  // Set before the early return below, so a barely warm engine is cooled too and just goes without
  // puff and sound. With a 0.02 s frame the water term alone removes 0.02 * 1000 * 0.02 = 0.4 heat
  // a frame.
  water = 1000;
  if (HeatLimit <= 0 || Heat / HeatLimit <= 0.2f) return;
  if (myKapot && Fiss)
    // A puff: gone once its particles have run out, so a level of river crossings keeps none.
    if (GameObject* puff = Instantiate(Fiss, myKapot->transform()->position(), Quaternion::identity()))
      Destroy(puff, 3);
  if (auto* source = GetComponent<AudioSource>(); source && tiss_) source->PlayOneShot(tiss_);
}

void EngineHeat::Describe(TypeBuilder<EngineHeat>& t) {
  ENGINE_FIELDS(t, myCar, Heat, water, down, myKapot, Mist, Fiss, HeatMeter, HeatFiller, HeatIc, HeatLimit,
                MsgOnce, Dus, BirKereci, TissSound, TekerSesi);
  t.Message("GetinWater", &EngineHeat::GetinWater)
      .Message("GetoutWater", &EngineHeat::GetoutWater)
      .Message("Dusur", &EngineHeat::Dusur)
      .Message("EngineDown", &EngineHeat::EngineDown);
  t.LooksUpTag("Player").LooksUpObject("InfoText").LooksUpTag("CamObject").LooksUpTag("GameController");
}
