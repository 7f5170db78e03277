/*
 * Checks that going under water swaps fog, overlay and sound filter settings, and that coming up
 * restores them. The fixture sets known surface values, adds the component and runs a frame; tests
 * then flip the UnderWater flag and run a frame so that the component reacts. The Quality
 * preference decides whether the dive has any effect, and the Audio preference decides whether the
 * camera's listener is on.
 */
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "game/camera/CamUnderWater.h"
#include "tests/camera/CameraFixture.h"

using namespace engine;

namespace {

// The main camera with its underwater overlay and listener, over a scene with one filtered sound.
class UnderWater : public CameraWorld {
 protected:
  GameObject* cameraObject = Make("Main Camera");
  GameObject* overlay = Make("Overlay", {0, 0, 0.5f}, cameraObject);
  AudioLowPassFilter* engineSound = Make("Engine")->AddComponent<AudioLowPassFilter>();
  CamUnderWater* water = nullptr;
  const Color standard{0.7f, 0.72f, 0.75f, 1};
  const Color murky{0.05f, 0.2f, 0.25f, 1};

  UnderWater() {
    cameraObject->tag = "MainCamera";
    RenderSettings::fogColor = standard;
    RenderSettings::fogDensity = 0.01f;
    // The fog is set before the component is added, so its start-up already sees the surface
    // values that ExpectSurface wants back.
    water = cameraObject->AddComponent<CamUnderWater>();
    water->FogUnderWater = murky;
    water->UnderWaterFogDist = 0.2f;
    water->UnderCutOff = 500;
    water->UnderWaterResonence = 3;
    engine.RunFrames(1);
  }
  void ExpectSurface() {
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(RenderSettings::fogDensity, 0.01f);
    EXPECT_EQ(RenderSettings::fogColor, standard);
    EXPECT_EQ(engineSound->cutoffFrequency, 5000);
    EXPECT_EQ(engineSound->lowpassResonanceQ, 1);
  }
};

TEST_F(UnderWater, FromQualityTwoTheCameraDivesIntoFogAndMuffledSound) {
  for (int quality : {2, 3}) {
    SCOPED_TRACE(quality);
    Prefs::SetInt("Quality", quality);
    water->UnderWater = true;
    engine.RunFrames(1);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_EQ(RenderSettings::fogDensity, 0.2f);
    EXPECT_EQ(RenderSettings::fogColor, murky);
    EXPECT_EQ(engineSound->cutoffFrequency, 500);
    EXPECT_EQ(engineSound->lowpassResonanceQ, 3);
    water->UnderWater = false;
    engine.RunFrames(1);
    ExpectSurface();
  }
}

TEST_F(UnderWater, BelowQualityTwoFogAndSoundKeepWhatTheyHad) {
  for (int quality : {0, 1}) {
    SCOPED_TRACE(quality);
    Prefs::SetInt("Quality", quality);
    // 0.033 and 1234 match neither the surface nor the underwater settings, so a write of either
    // kind would show.
    RenderSettings::fogDensity = 0.033f;
    engineSound->cutoffFrequency = 1234;
    water->UnderWater = true;
    engine.RunFrames(2);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(RenderSettings::fogDensity, 0.033f);
    EXPECT_EQ(RenderSettings::fogColor, standard);
    EXPECT_EQ(engineSound->cutoffFrequency, 1234);
    // Surfacing here lets the next quality start from above water.
    water->UnderWater = false;
    engine.RunFrames(1);
  }
}

TEST_F(UnderWater, SoundsMadeAfterTheCameraStartedAreMuffledToo) {
  Prefs::SetInt("Quality", 2);
  engine.RunFrames(1);
  // Made after the camera's first frames, so a list of filters gathered only at start-up would
  // miss it.
  auto* skid = Make("Skid")->AddComponent<AudioLowPassFilter>();
  water->UnderWater = true;
  engine.RunFrames(1);
  EXPECT_EQ(skid->cutoffFrequency, 500);
  EXPECT_EQ(engineSound->cutoffFrequency, 500);
}

TEST_F(UnderWater, TheCameraHearsExactlyWhenSoundIsOn) {
  auto* listener = cameraObject->AddComponent<AudioListener>();
  struct {
    int audio;
    bool hears;
  } cases[] = {{1, true}, {0, false}, {2, false}, {1, true}};
  // The value 2 shows that only 1 switches hearing on, and the last row shows that it comes back
  // after being off. No frame runs in between, so the message itself must make the change.
  for (auto c : cases) {
    SCOPED_TRACE(c.audio);
    Prefs::SetInt("Audio", c.audio);
    cameraObject->SendMessage("AudioSet");
    EXPECT_EQ(listener->enabled(), c.hears);
  }
}

}  // namespace
