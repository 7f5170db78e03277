#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "game/missions/ChallengeGhost.h"

namespace engine {
class Collider;
}

// The timed challenge, on its finish volume: the clock runs from the level's start, the counter panel
// shows it, and the player's first entry stops it, keeps the best time of this scene and state, reports
// the score to the leaderboard, holds the vehicle and wins the level. The best run's poses are kept as a
// ghost that drives beside the player on the next attempt.
class ChallangeFinisher : public engine::Component {
 public:
  engine::Ref<engine::Text> myText;
  engine::Ref<engine::RawImage> Im1;
  engine::Ref<engine::RawImage> Im2;
  engine::Ref<engine::Image> myFill;
  std::string AchivCode;
  engine::TemplateRef ghostTemplate;  // the translucent vehicle a kept run is shown with; none: no ghost

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  // Leaving the level (or the game) lets a best run's save finish first; it takes milliseconds.
  void OnDestroy() override { ghost::WaitForWrites(); }

  float count() const { return Count; }
  bool finished() const { return Once; }
  // "00:00": whole seconds, at least four digits, a colon before the last two (75 s is 00:75).
  static std::string Display(float seconds);
  // The leaderboard score of a time: whole milliseconds, rounded down.
  static int64_t Score(float seconds);

  static void Describe(engine::TypeBuilder<ChallangeFinisher>& t) {
    ENGINE_FIELDS(t, myText, Im1, Im2, myFill, AchivCode, ghostTemplate);
    t.LooksUpObject("Sayacs").LooksUpObject("FilText").LooksUpObject("Rotate1").LooksUpObject("Rotate2");
    t.LooksUpObject("FillerT").LooksUpObject("GameCanvas").LooksUpTag("Player");
  }

 private:
  void Finish();
  void Sample();
  float Count = 0;
  bool Once = false;
  ghost::Run run_;  // this attempt's poses
  float nextSample_ = 0;
};
