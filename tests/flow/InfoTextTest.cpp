/*
 * Checks how a message is looked up, typed into a Text, held on screen and faded, on simulated
 * frames instead of real time. The fixture writes a small string table to a temporary file and
 * builds an object whose components turn a key into typed text while two images ease in behind it.
 * Tests send a key, advance game time to a chosen point and look at the state there. A second
 * fixture adds a trigger volume, so that a moving ball starts the same path instead of a direct
 * message.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/StringTable.h"
#include "engine/ui/Text.h"
#include "game/flow/LangReader.h"
#include "game/flow/TextTrigger.h"
#include "game/flow/typeWriter.h"

using namespace engine;

namespace {

// "InfoText" as the in-level canvas carries it, over a small string table.
class InfoText : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::ResetForTests();
    table = std::filesystem::temp_directory_path() /
            ("info_text_lang_" + std::to_string(getpid()) + ".xml");  // tests run side by side
    // The unnamed stream is closed at the end of this statement, so the whole table is on disk
    // before StringTable is pointed at it.
    std::ofstream(table) << R"(<lang><English><s name="twenty">abcdefghijklmnopqrst</s>)"
                            R"(<s name="other">Second message</s></English></lang>)";
    StringTable::SetResourcePath(table.string());
    StringTable::ForgetResource();
    info = GameObject::Create("InfoText");
    text = info->AddComponent<Text>();
    info->AddComponent<LangReader>();
    writer = info->AddComponent<typeWriter>();
    writer->avatar = GameObject::Create("Avatar")->AddComponent<RawImage>();
    writer->parentm = GameObject::Create("Back")->AddComponent<RawImage>();
    // Both images start fully transparent, so any alpha a test sees later was put there by the
    // writer.
    writer->avatar->color.a = writer->parentm->color.a = 0;
    engine.Frame(1.0 / 60);
  }
  void TearDown() override {
    engine.DestroySceneObjects();
    std::filesystem::remove(table);
    StringTable::ForgetResource();
  }
  // Runs frames of 1/60 s up to `seconds` of game time after the message.
  void RunTo(double seconds) {
    // The target is a point on the `elapsed` clock, not a duration, and a time already passed runs
    // nothing. The small tolerance absorbs the rounding of the summed 1/60 steps: RunTo(0.5) runs
    // 30 frames, not a 31st.
    while (elapsed + 1e-9 < seconds) {
      engine.Frame(1.0 / 60);
      elapsed += 1.0 / 60;
    }
  }
  std::filesystem::path table;
  Engine engine;
  GameObject* info;
  Text* text;
  typeWriter* writer;
  double elapsed = 0;
};

TEST_F(InfoText, TwentyCharactersTypeInOneSecondAndFadeFiveSecondsLater) {
  info->SendMessage("LangThis", std::string("twenty"));
  RunTo(0.5);
  EXPECT_GT(text->text.size(), 5u);
  EXPECT_LT(text->text.size(), 15u);
  EXPECT_TRUE(writer->Show);
  // Twenty characters in one second is 0.05 s each; the two spare frames allow for the last one
  // landing just after the full second.
  RunTo(1.0 + 2.0 / 60);
  EXPECT_EQ(text->text, "abcdefghijklmnopqrst");
  EXPECT_GT(writer->avatar->color.a, 0.7f);  // eased in towards 0.8
  EXPECT_LE(writer->avatar->color.a, 0.8f);
  EXPECT_FLOAT_EQ(writer->parentm->color.a, writer->avatar->color.a);
  // The hold counts from the last character, so the panel goes at about 1 + 5 = 6 s; 5.9 and 6.1
  // bracket that moment.
  RunTo(5.9);
  EXPECT_TRUE(writer->Show);
  EXPECT_EQ(text->text, "abcdefghijklmnopqrst");
  RunTo(6.1);
  EXPECT_FALSE(writer->Show);
  RunTo(9.0);
  EXPECT_EQ(text->text, "");
  EXPECT_LT(writer->avatar->color.a, 0.01f);
  EXPECT_FLOAT_EQ(writer->parentm->color.a, writer->avatar->color.a);
}

TEST_F(InfoText, ASecondMessageRestartsTheTypingWithoutFading) {
  info->SendMessage("LangThis", std::string("twenty"));
  RunTo(1.0 + 2.0 / 60);
  float alpha = writer->avatar->color.a;
  info->SendMessage("LangThis", std::string("other"));
  // 0.06 s rounds up to four frames, enough for one character at 0.05 s but not two. A lone "S"
  // also shows that the old text was replaced, not continued.
  RunTo(1.0 + 2.0 / 60 + 0.06);
  EXPECT_EQ(text->text, "S");
  EXPECT_EQ(info->GetComponents<typeText>().size(), 1u);
  // The 14 characters need 0.7 s, so typing ends near 1.73 s and the five-second hold near 6.73 s,
  // well before the check at 8.0.
  RunTo(2.0);
  EXPECT_EQ(text->text.rfind("Second", 0), 0u);
  EXPECT_TRUE(writer->Show);
  EXPECT_GE(writer->avatar->color.a, alpha);
  RunTo(8.0);
  EXPECT_EQ(text->text, "") << "faded five seconds after the second message's last character";
}

TEST_F(InfoText, AMissingKeyShowsAnEmptyPanelForFiveSeconds) {
  LogCapture log;
  info->SendMessage("LangThis", std::string("nope"));
  EXPECT_TRUE(log.Contains("The specified string does not exist: nope"));
  // With no characters to type the hold begins at once, hence limits around 5 s instead of 6.
  RunTo(4.9);
  EXPECT_TRUE(writer->Show);
  EXPECT_EQ(text->text, "");
  RunTo(5.1);
  EXPECT_FALSE(writer->Show);
}

TEST_F(InfoText, CharactersAreNeverSplit) {
  // Both "ç" and "ğ" take two bytes in UTF-8, so typing byte by byte would show half a character
  // at the first check.
  writer->Writeit("çağ");
  RunTo(0.06);
  EXPECT_EQ(text->text, "ç");
  RunTo(0.2);
  EXPECT_EQ(text->text, "çağ");
}

// A trigger volume across a road, crossed by balls moving at 5 m/s.
class TextTriggerZone : public InfoText {
 protected:
  PhysicsWorld physics;
  TextTrigger* trigger = nullptr;

  void SetUp() override {
    InfoText::SetUp();
    auto* zone = GameObject::Create("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = {2, 2, 2};
    box->isTrigger = true;
    trigger = zone->AddComponent<TextTrigger>();
    trigger->s = "twenty";
  }
  // Sends a ball tagged `tag` through the zone and waits until it is well past.
  void Cross(const std::string& tag) {
    auto* ball = GameObject::Create("Ball");
    ball->tag = tag;
    ball->transform()->SetPosition({-3, 0, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.25f;
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->useGravity = false;
    // This frame passes with the ball at rest and is not added to `elapsed`.
    engine.Frame(1.0 / 60);
    rb->SetVelocity({5, 0, 0});
    // At 5 m/s the ball covers 7.5 m, from x = -3 to 4.5. It touches a box face at x = -1 after
    // about 0.35 s, which leaves more than the second that twenty characters need before Cross
    // returns.
    RunTo(elapsed + 1.5);
    Destroy(ball);
    RunTo(elapsed + 0.1);
  }
};

TEST_F(TextTriggerZone, ShowsItsTextOnlyTheFirstTimeThePlayerEnters) {
  Cross("Untagged");
  // `once` must still be false here, or a passing stranger would use up the player's single
  // showing.
  EXPECT_FALSE(trigger->once);
  EXPECT_FALSE(writer->Show) << "only the player triggers the text";
  Cross("Player");
  EXPECT_TRUE(trigger->once);
  EXPECT_TRUE(writer->Show);
  EXPECT_EQ(text->text, "abcdefghijklmnopqrst");
  RunTo(elapsed + 6);
  ASSERT_FALSE(writer->Show);
  Cross("Player");
  EXPECT_FALSE(writer->Show) << "a second entry shows nothing";
  EXPECT_EQ(text->text, "");
}

}  // namespace
