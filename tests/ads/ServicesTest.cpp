/*
 * Covers the services around the ads: the store handler's singleton, the test panel, the
 * screen-name filter, the reminders and the consent flow. Each group that needs an engine has its
 * own fixture, which builds the objects and puts back state that would outlive a test. Deadlines
 * are reached by running frames or by polling the platform with a later time, so the tests never
 * sit through the hours or seconds they talk about. Results are read from counters, lists and the
 * log.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads/core/AdKeys.h"
#include "ads/core/DOAdsTest.h"
#include "ads/core/Singleton.h"
#include "ads/services/AppTracking.h"
#include "ads/services/DOAnalytics.h"
#include "ads/services/Notifications.h"
#include "engine/core/Log.h"
#include "engine/platform/ConsentService.h"
#include "engine/platform/NotificationService.h"
#include "engine/ui/Image.h"
#include "tests/ads/AdLayerFixture.h"

using namespace engine;
using ads::AddIds;
using ads::AppstoreHandler;
using ads::DOAdsTest;

namespace {

// --------------------------------------------------------------- singleton

class SingletonBase : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    // The singleton's state is static. A mark left by an object destroyed in an earlier test would
    // make Instance return null here.
    AppstoreHandler::ResetForTests();
  }
  void TearDown() override {
    // The order matters: destroying the handler sets its "already destroyed" mark, so the reset
    // has to come after the destroy queue has run.
    engine.DestroySceneObjects();
    engine.ProcessDestroyQueue();
    AppstoreHandler::ResetForTests();
    AdsTest::TearDown();
  }
};

TEST_F(SingletonBase, WithNoneInTheSceneOneIsCreatedOnceAndKept) {
  LogCapture log;
  AppstoreHandler* first = AppstoreHandler::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject()->name, "~AppstoreHandler");
  EXPECT_TRUE(log.Contains(
      "[Singleton] An instance of AppstoreHandler is needed in the scene, so '~AppstoreHandler'"));
  // Cleared so that the second call can be shown to log nothing, which means that it neither
  // searched in vain nor created another.
  log.Clear();
  EXPECT_EQ(AppstoreHandler::Instance(), first);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SingletonBase, TwoInTheSceneAreReportedAndOneIsUsed) {
  auto* a = GameObject::Create("A")->AddComponent<AppstoreHandler>();
  auto* b = GameObject::Create("B")->AddComponent<AppstoreHandler>();
  LogCapture log;
  AppstoreHandler* found = AppstoreHandler::Instance();
  // Either one will do; the test does not depend on the order in which the scene is searched.
  EXPECT_TRUE(found == a || found == b);
  EXPECT_TRUE(log.Contains(
      "[Singleton] Something went really wrong  - there should never be more than 1 singleton!"));
  // Finding two must not lead to a third being created.
  EXPECT_EQ(engine.Find("~AppstoreHandler"), nullptr);
}

TEST_F(SingletonBase, AfterItsObjectIsDestroyedNoneIsHandedOutAgain) {
  AppstoreHandler* first = AppstoreHandler::Instance();
  Destroy(first->gameObject());
  // Destroy only queues the object, so the queue has to run before the handler is really gone.
  engine.ProcessDestroyQueue();
  // A live handler is in the scene again, yet the mark wins over the search and Instance stays
  // null.
  GameObject::Create("Late")->AddComponent<AppstoreHandler>();
  LogCapture log;
  EXPECT_EQ(AppstoreHandler::Instance(), nullptr);
  EXPECT_TRUE(log.Contains("[Singleton] Instance 'AppstoreHandler' already destroyed on application quit."));
}

// --------------------------------------------------------------- test panel

class AdsTestPanel : public AdLayer {
 protected:
  void SetUp() override {
    AdLayer::SetUp();
    // Lets the rating test find or create its handler from a clean start.
    AppstoreHandler::ResetForTests();
    Build();
  }
  void TearDown() override {
    AppstoreHandler::ResetForTests();
    AdLayer::TearDown();
  }
  // The panel with every button, started.
  DOAdsTest* Panel() {
    GameObject* o = GameObject::Create("DOAdsTest");
    // Kept inactive until the buttons are in place, so the panel finds all of them when it starts.
    o->SetActive(false);
    auto* p = o->AddComponent<DOAdsTest>();
    // Pointers to the panel's fields let one loop create and assign the ten buttons.
    for (Ref<Button>* b : {&p->AppOpenButton, &p->BannerButton, &p->InterstitialButton, &p->RewardedButton,
                           &p->RewardedInterstitialButton, &p->NativeButton, &p->AdmobNativeButton,
                           &p->ShowTopBanner, &p->ShowSmartBanner, &p->DisableBanner}) {
      GameObject* button = GameObject::Create("Button");
      button->transform()->SetParent(o->transform());
      // The panel shows a button's state through this colour, and white makes a change visible.
      button->AddComponent<Image>()->color = Color::white();
      *b = button->AddComponent<Button>();
    }
    o->SetActive(true);
    engine.RunFrames(1);
    return p;
  }
  static Color ColourOf(const Ref<Button>& b) { return b->GetComponent<Image>()->color; }
};

// Each row ties a toggle to the unit string it changes and to the button it colours. The first
// press puts in the test unit, the second leaves the unit empty.
TEST_F(AdsTestPanel, FormatButtonsSwitchBetweenTheTestUnitAndNone) {
  DOAdsTest* p = Panel();
  struct Row {
    void (DOAdsTest::*toggle)();
    std::string* unit;
    const char* testUnit;
    Ref<Button> DOAdsTest::*button;
  } rows[] = {
      {&DOAdsTest::ToggleBannerID, &AddIds::AdmobBannerId, DOAdsTest::kTestBanner, &DOAdsTest::BannerButton},
      {&DOAdsTest::ToggleInterstitialID, &AddIds::AdmobInterstitialId, DOAdsTest::kTestInterstitial,
       &DOAdsTest::InterstitialButton},
      {&DOAdsTest::ToggleRewardedID, &AddIds::AdmobRVId, DOAdsTest::kTestRewarded,
       &DOAdsTest::RewardedButton},
      {&DOAdsTest::ToggleRewardedInterID, &AddIds::AdmobRVInt, DOAdsTest::kTestRewardedInterstitial,
       &DOAdsTest::RewardedInterstitialButton},
      {&DOAdsTest::ToggleNativeBannerID, &AddIds::AdmobNativeBannerId, DOAdsTest::kTestNativeBanner,
       &DOAdsTest::NativeButton},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.testUnit);
    const std::string before = *row.unit;
    // A unit that was empty from the start could not show the difference between clearing it and
    // restoring it.
    ASSERT_FALSE(before.empty());
    (p->*row.toggle)();
    EXPECT_EQ(*row.unit, row.testUnit);
    EXPECT_EQ(ColourOf(p->*row.button), DOAdsTest::kOn);
    (p->*row.toggle)();
    EXPECT_EQ(*row.unit, "");  // not the unit it had before the first press
    EXPECT_EQ(ColourOf(p->*row.button), DOAdsTest::kOff);
  }
  // This toggle stays out of the table because it only flips a state and a colour here; the
  // app-open unit must keep its value.
  const std::string aoBefore = AddIds::AdmobAOId;
  p->ToggleAdmobNativeID();
  EXPECT_TRUE(p->AdmobNativeState);
  EXPECT_EQ(ColourOf(p->AdmobNativeButton), DOAdsTest::kOn);
  EXPECT_EQ(AddIds::AdmobAOId, aoBefore);
}

// The key works the other way round from its name: absent or 0 means that the test unit is on, 1
// means off. A press stores the key and recolours the button at once, but the unit changes only
// when a panel starts.
TEST_F(AdsTestPanel, TheAppOpenUnitFollowsItsKeyAtTheNextStartOfThePanel) {
  DOAdsTest* p = Panel();  // "ToggleAO" absent: the test unit at once
  EXPECT_EQ(AddIds::AdmobAOId, DOAdsTest::kTestAppOpen);
  EXPECT_EQ(ColourOf(p->AppOpenButton), DOAdsTest::kOn);
  p->ToggleAppOpenID();
  EXPECT_EQ(ads::adkeys::ToggleAO.Get(), 1);
  EXPECT_EQ(ColourOf(p->AppOpenButton), DOAdsTest::kOff);
  EXPECT_EQ(AddIds::AdmobAOId, DOAdsTest::kTestAppOpen);
  // A second panel stands in for the next start; it reads the stored 1 and empties the unit.
  DOAdsTest* again = Panel();
  EXPECT_EQ(AddIds::AdmobAOId, "");
  EXPECT_EQ(ColourOf(again->AppOpenButton), DOAdsTest::kOff);
  again->ToggleAppOpenID();
  EXPECT_EQ(ads::adkeys::ToggleAO.Get(), 0);
}

TEST_F(AdsTestPanel, BannerChoicesSetTheTypeAndAnUnknownOneChangesNothing) {
  DOAdsTest* p = Panel();
  // Choice 0 comes last on purpose for the check after the loop, which then starts from the type
  // None.
  const std::pair<int, ads::Adds::BannerType> rows[] = {{1, ads::Adds::BannerType::TopBanner},
                                                        {2, ads::Adds::BannerType::SmartBanner},
                                                        {0, ads::Adds::BannerType::None}};
  for (auto& [choice, type] : rows) {
    p->ToggleBanner(choice);
    EXPECT_EQ(settings->Banner, type);
    // Each choice lights its own button and has to put out the other two.
    EXPECT_EQ(ColourOf(p->DisableBanner), choice == 0 ? DOAdsTest::kOn : DOAdsTest::kOff);
    EXPECT_EQ(ColourOf(p->ShowTopBanner), choice == 1 ? DOAdsTest::kOn : DOAdsTest::kOff);
    EXPECT_EQ(ColourOf(p->ShowSmartBanner), choice == 2 ? DOAdsTest::kOn : DOAdsTest::kOff);
  }
  p->ToggleBanner(3);
  // The unknown choice is still stored in the key, but the type and the colours stay as choice 0
  // left them.
  EXPECT_EQ(ads::adkeys::Banner.Get(), 3);
  EXPECT_EQ(settings->Banner, ads::Adds::BannerType::None);
  EXPECT_EQ(ColourOf(p->DisableBanner), DOAdsTest::kOn);
}

TEST_F(AdsTestPanel, LoggerNativePanelRemovalAndRating) {
  DOAdsTest* p = Panel();
  GameObject* nativePanel = GameObject::Create("NativePanel");
  nativePanel->SetActive(false);
  // Assigned after the panel has started, so the toggle has to read the field at each press. The
  // object begins inactive, so the first press shows it.
  p->NativeAdsController = nativePanel;
  p->ToggleNativeAdsController();
  EXPECT_TRUE(nativePanel->activeSelf());
  p->ToggleNativeAdsController();
  EXPECT_FALSE(nativePanel->activeSelf());
  p->ToggleAdmobLogger();
  EXPECT_TRUE(admob->ShowDebug);
  p->RemoveAds();
  EXPECT_EQ(ads::adkeys::adspur.Get(), 1);
  p->RevertRemoveAds();
  EXPECT_EQ(ads::adkeys::adspur.Get(), 0);
  p->RateUs();  // the store view is iOS-only: the handler is found or made, and nothing opens
  // The fixture reset the singleton and the scene holds no handler, so this object can only come
  // from the RateUs call.
  EXPECT_NE(engine.Find("~AppstoreHandler"), nullptr);
}

// --------------------------------------------------------------- analytics

TEST(ScreenNames, AreFilteredIntoSafeEventNames) {
  // Digits, dots and blanks at the front are dropped, and each later run of other characters
  // becomes one underscore, as "--" does. In the last row "..7" goes, the two bytes of the first
  // accented letter become a single underscore, "l" stays, the next accented letter becomes
  // another, and "er" ends the name. A name of blanks alone ends up empty.
  const std::pair<const char*, const char*> rows[] = {
      {"12. Main Menu!", "Main_Menu_"},
      {"Level 3", "Level_3"},
      {"   ", ""},
      {"Garage/Trucks--6x6", "Garage_Trucks_6x6"},
      {"..7Ölçer", "_l_er"},
  };
  for (auto& [name, expected] : rows) EXPECT_EQ(ads::DOAnalytics::Filter(name), expected) << name;
}

// --------------------------------------------------------------- reminders and consent

class Reminders : public AdLayer {
 protected:
  void SetUp() override {
    AdLayer::SetUp();
    Build();
    GameObject* o = GameObject::Create("Notifications");
    texts = o->AddComponent<ads::AppNotifications>();
    texts->Notifications = {"Your truck misses you", "The mud is waiting"};
    reminders = o->AddComponent<ads::DOAppNotifications>();
    reminders->messeges = texts;
  }
  NotificationService& service() { return platform->notifications(); }
  // Calls the focus handler directly, so no real window event is needed.
  void Focus(bool focused) { reminders->OnApplicationFocus(focused); }

  ads::AppNotifications* texts = nullptr;
  ads::DOAppNotifications* reminders = nullptr;
};

TEST_F(Reminders, LeavingSchedulesOneReminderThreeHoursAheadAndReturningInTimeCancelsIt) {
  Focus(false);
  ASSERT_EQ(service().pending().size(), 1u);
  const auto& n = service().pending().front();
  EXPECT_EQ(n.title, AddIds::AppName);
  EXPECT_EQ(n.text, reminders->messege);
  // Either text may be picked, so the check ties the message to the index instead of expecting a
  // fixed one.
  EXPECT_EQ(texts->Notifications[static_cast<size_t>(reminders->index)], reminders->messege);
  EXPECT_DOUBLE_EQ(n.due - platform->now(), 3 * 3600.0);
  // One second before the reminder is due, so it is still pending when the player returns.
  platform->Poll(platform->now() + 3 * 3600 - 1);
  Focus(true);
  // Past the original due time: a reminder that had not been cancelled would fire here.
  platform->Poll(platform->now() + 3 * 3600 + 10);
  EXPECT_TRUE(service().fired().empty());
  EXPECT_TRUE(service().pending().empty());
}

TEST_F(Reminders, APlayerWhoNeverReturnsGetsExactlyOneShownAndLogged) {
  Focus(false);
  LogCapture log;
  auto toasts = [this] {
    int n = 0;
    // Notifications share the platform's list of visible ads, so the format tells them apart.
    for (const auto& ad : platform->visibleAds()) n += ad.format == "notification";
    return n;
  };
  // Poll is given absolute times, so both later moments are measured from this one.
  const double left = platform->now();
  // Exactly at the due time, which already counts as due.
  platform->Poll(left + 3 * 3600);
  EXPECT_EQ(toasts(), 1);
  EXPECT_TRUE(log.Contains("notification: \"" + AddIds::AppName + "\""));
  // Another three hours on, a repeating reminder would have fired a second time.
  platform->Poll(left + 6 * 3600);
  EXPECT_EQ(service().fired().size(), 1u);
  EXPECT_EQ(toasts(), 0);  // the toast goes after a few seconds
}

TEST_F(Reminders, TheControllerCancelsWhatAnEarlierRunLeftPendingAtStart) {
  // Leaves a reminder pending, as a run that ended in the background would.
  Focus(false);
  ASSERT_EQ(service().pending().size(), 1u);
  GameObject::Create("NotificationController")->AddComponent<ads::NotificationController>();
  engine.RunFrames(1);
  EXPECT_TRUE(service().initialized());
  EXPECT_TRUE(service().pending().empty());
}

TEST_F(Reminders, AnEmptyListSchedulesNothing) {
  // There is no text to pick from an empty list, so leaving must not schedule an empty reminder.
  texts->Notifications.clear();
  Focus(false);
  EXPECT_TRUE(service().pending().empty());
}

class Consent : public AdLayer {
 protected:
  ads::AppTracking* Tracking(bool manual) {
    GameObject* o = GameObject::Create("AppTracking");
    // Manual has to be set before the component starts, so the object is activated only
    // afterwards.
    o->SetActive(false);
    auto* t = o->AddComponent<ads::AppTracking>();
    t->Manual = manual;
    o->SetActive(true);
    return t;
  }
  ConsentService& consent() { return platform->consent(); }
};

// The counts show where each flow stops. A failed update never gets to a load, a failed load gives
// 1 load and 0 shows, and a failed show gives 1 and 1. Only a form that was answered leads to a
// second load.
TEST_F(Consent, TheFormIsShownOnlyWhileConsentIsRequiredAndErrorsEndTheFlow) {
  struct Row {
    const char* name;
    std::vector<std::string> script;
    int loads, shows, errors;
  } rows[] = {
      {"required: shown, answered, a fresh form kept unshown", {"consent.required=true"}, 2, 1, 0},
      {"not required: loaded, never shown", {"consent.required=false"}, 1, 0, 0},
      {"no form available", {"consent.required=true", "consent.formAvailable=false"}, 0, 0, 0},
      {"a failed update", {"consent.required=true", "consent.updateError=Network error"}, 0, 0, 1},
      {"a failed load", {"consent.required=true", "consent.loadError=Form error"}, 1, 0, 1},
      {"a failed show", {"consent.required=true", "consent.showError=Show error"}, 1, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build(row.script);
    LogCapture log;
    Tracking(false);
    Seconds(3.9);
    EXPECT_EQ(consent().updates(), 0);  // 4 s of game time first
    // Long enough for the rest of the 4 s wait and for the scripted answers that follow it.
    Seconds(10);
    EXPECT_EQ(consent().updates(), 1);
    EXPECT_EQ(consent().loads(), row.loads);
    EXPECT_EQ(consent().shows(), row.shows);
    // The ad layer may log its own error about "ads.json" during the same time; that one is taken
    // off so that only consent errors are counted.
    EXPECT_EQ(log.Count(LogLevel::Error) - (log.Contains("ads.json") ? 1 : 0), row.errors);
    TearDown();
    SetUp();
  }
}

TEST_F(Consent, AManualFlowWaitsForItsCall) {
  // With this script the form stays up unanswered, which the last check of the test relies on.
  Build({"consent.required=true", "consent.answerAfter=0"});
  ads::AppTracking* t = Tracking(true);
  // Well past the 4 s after which an automatic flow would have asked.
  Seconds(10);
  EXPECT_EQ(consent().updates(), 0);
  t->ShowTracking();
  Seconds(1);
  EXPECT_EQ(consent().shows(), 1);
  EXPECT_TRUE(consent().formShowing());
}

}  // namespace
