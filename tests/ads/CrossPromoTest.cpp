/*
 * Drives the cross-promotion controller against a small local HTTP server, from fetching the list
 * to showing a game and opening its store page. Placement builds the objects a scene would hold,
 * RunUntilReady steps the engine until the controller has its list, and the test then shows, hides
 * or clicks. Outcomes are read from the controller's fields, the server's record of requests, the
 * files under a temporary folder, and the log and trace lines. The order matters: answers must be
 * registered with the server before a placement is created, because start-up may ask for them at
 * once. The last two tests call the descriptor parser and the id check directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ads/core/AdKeys.h"
#include "ads/core/Adds.h"
#include "ads/core/DecisionTrace.h"
#include "ads/crosspromo/CrossPromoController.h"
#include "engine/core/FileBytes.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/SimulatedPlatform.h"
#include "engine/ui/Bindings.h"
#include "tests/ads/AdsFixture.h"
#include "tests/ads/PromoServer.h"

using namespace engine;
using ads::CrossPromoController;
using ads::InHouse;
namespace fs = std::filesystem;

namespace {

// The two pictures differ in width and main colour, so a test can tell from a texture or a stored
// file which one it got.
std::string PictureA() { return TgaPicture(2, 2, 200, 10, 10); }
std::string PictureC() { return TgaPicture(3, 2, 10, 200, 10); }

// The texts go into the JSON unescaped, so an id or address passed here must not contain quotes or
// backslashes.
std::string Entry(const std::string& id, const std::string& url) {
  return R"({"AppTitle": "Game )" + id + R"(", "IconUrl": ")" + url + R"(", "Id": ")" + id + R"("})";
}
// Entries are joined as raw JSON, which lets a test slip in an element that is no object at all,
// such as a bare string.
std::string List(const std::vector<std::string>& entries) {
  std::string out = R"({"Version": 2, "AppsList-iOS": [], "AppsList-Android": [)";
  for (size_t i = 0; i < entries.size(); ++i) out += (i ? ", " : "") + entries[i];
  return out + "]}";
}

class CrossPromo : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    // Process id and test name together keep runs side by side out of each other's files. A folder
    // left by an earlier run with the same name is wiped before use, as stale pictures would upset
    // the file checks.
    dir = fs::temp_directory_path() / ("promo_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // Set before any placement exists, so pictures and descriptor copies land inside the temporary
    // folder.
    device().dataPath = (dir / "data").string();
    engine.AddSystem(&http);
    GameObject::Create("Facade")->AddComponent<FakeFacade>();
    adds = GameObject::Create("Ads")->AddComponent<ads::Adds>();
  }
  void TearDown() override {
    // The engine belongs to the base fixture and outlives http, a member of this class. Without
    // this step it would keep a pointer to a destroyed client.
    engine.RemoveSystem(&http);
    fs::remove_all(dir);
    AdsTest::TearDown();
  }

  // The root stays inactive until the end, so the controller wakes with its fields filled in. The
  // window is a child of the controller's object and not the object itself, so hiding the window
  // leaves the controller, and with it the rotation, running.
  CrossPromoController* Placement(InHouse kind, const std::string& url, bool showOnStart = true,
                                  bool useOldFile = false) {
    GameObject* root = GameObject::Create("Placement");
    root->SetActive(false);
    auto* c = root->AddComponent<CrossPromoController>();
    GameObject* window = GameObject::Create("Window");
    window->transform()->SetParent(root->transform());
    GameObject* play = GameObject::Create("Play");
    play->transform()->SetParent(window->transform());
    c->PromoWindow = window;
    c->PromoImage = window->AddComponent<Image>();
    c->PlayBtn = play->AddComponent<Button>();
    c->inHouse = kind;
    c->DescriptorUrl = url;
    c->ShowAdOnStart = showOnStart;
    c->UseOldFile = useOldFile;
    c->LogOn = true;
    root->SetActive(true);
    return c;
  }
  // Frames at real pace until the list is built (the server answers from its own thread).
  void RunUntilReady(CrossPromoController* c) {
    // The limit is wall-clock time, so a server that never answers fails the test after ten
    // seconds instead of hanging it. The one-millisecond sleep gives the server's thread room to
    // work between frames.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!c->listReady() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      engine.Frame(1.0 / 60);
    }
    // A fatal assertion returns from the function it stands in, so this helper must return void,
    // and a failure here does not by itself end the calling test.
    ASSERT_TRUE(c->listReady());
  }
  std::vector<std::string> AppIds(CrossPromoController* c) {
    std::vector<std::string> ids;
    for (auto& a : c->Apps) ids.push_back(a.Id);
    return ids;
  }
  // Walks the parent of the data folder, so a picture written one level too high would be listed
  // as well. Folders are listed too, which is why expectations include "data".
  std::set<std::string> DataFiles() {
    std::set<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(e.path(), dir).string());
    return names;
  }
  std::string FileText(const std::string& name) {
    std::string text, reason;
    ReadFileBytes((dir / "data" / name).string(), &text, &reason);
    return text;
  }

  fs::path dir;
  HttpClient http;
  PromoServer server;
  ads::Adds* adds = nullptr;
};

TEST_F(CrossPromo, AnEmptyOrMissingListStaysSilentAndAsksForNoPicture) {
  // Three ways to have nothing to show: an empty Android list, games in the iOS list alone, and an
  // object without either list.
  const std::string lists[] = {List({}),
                               R"({"Version": 3, "AppsList-iOS": [)" + Entry("com.ios", "/x") + "]}", "{}"};
  for (const std::string& list : lists) {
    server.Serve("/list.json", list);
    auto* c = Placement(InHouse::InhouseAd, server.Url("/list.json"));
    RunUntilReady(c);
    // Capturing begins once the list is ready, so the single expected line belongs to the explicit
    // ShowAd below.
    ads::TraceCapture trace;
    c->ShowAd();
    EXPECT_TRUE(c->Apps.empty()) << list;
    EXPECT_FALSE(c->PromoWindow->activeSelf()) << list;
    ASSERT_EQ(trace.Lines().size(), 1u);
    EXPECT_EQ(trace.Lines()[0].reason, "empty");
    Destroy(c->gameObject());
  }
  EXPECT_EQ(server.Requests(), std::vector<std::string>(3, "/list.json"));
}

TEST_F(CrossPromo, OnlyTheGameThatIsNeitherInstalledNorBrokenIsShownAndItsButtonOpensItsStorePage) {
  SimulatedPlatform platform;
  platform.android().SetAvailable(true);
  platform.android().SetInstalled("com.maker.installed", true);
  server.Serve("/a.tga", PictureA());
  server.Serve("/c.tga", PictureC());
  server.Serve("/list.json", List({Entry("com.maker.installed", server.Url("/a.tga")),
                                   Entry("com.maker.broken", server.Url("/missing.tga")),
                                   Entry("com.maker.shown", server.Url("/c.tga"))}));
  LogCapture log;
  auto* c = Placement(InHouse::InhouseAd, server.Url("/list.json"));
  RunUntilReady(c);

  // Two games drop out for different reasons. The installed one goes although its picture was
  // fetched, as the request order below shows, and the broken one goes because its picture is
  // missing on the server.
  EXPECT_EQ(AppIds(c), std::vector<std::string>{"com.maker.shown"});
  int wwwErrors = 0, failed = 0;
  for (auto& l : log.Lines()) {
    wwwErrors += l.text.rfind("CrossPromo: WWW error: ", 0) == 0;
    failed += l.text == "CrossPromo: Failded to load image";
  }
  EXPECT_EQ(wwwErrors, 1);
  EXPECT_EQ(failed, 1);
  // Fetched strictly one after another, in file order.
  EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/list.json", "/a.tga", "/missing.tga", "/c.tga"}));
  // The downloaded bytes are stored as they came: the file holds the TGA data unchanged under a
  // .png name.
  EXPECT_EQ(FileText("InhouseAdImagecom.maker.shown.png"), PictureC());
  EXPECT_FALSE(fs::exists(dir / "data" / "InhouseAd_MoreApps.json"));  // only Icon keeps the descriptor

  // Shown at once, with the picture of the pick.
  ASSERT_TRUE(c->PromoWindow->activeSelf());
  ASSERT_TRUE(c->PromoImage->texture);
  EXPECT_EQ(c->PromoImage->texture->width(), 3);
  EXPECT_EQ(c->PromoImage->texture->pixels()[1], 200);  // green of picture c
  // Runs the button's own bindings as a click would, so this also proves that the controller
  // connected the button to the game on show.
  InvokeBindings(c->PlayBtn->onClickTargets, c->PlayBtn->onClickMessages, c->PlayBtn->onClickArguments);
  EXPECT_EQ(device().openedURLs,
            std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.maker.shown"});
}

TEST_F(CrossPromo, AnIdThatCouldLeaveTheFolderOrForgeAnAddressIsSkippedAndAnOversizedPictureRefused) {
  server.Serve("/ok.tga", PictureC());
  // The header claims 60000 x 60000, or 3.6 billion pixels, with no pixel data behind it. The
  // refusal has to come from the stated size, before memory for such a picture is taken.
  server.Serve("/huge.tga", TgaPicture(60000, 60000, 1, 2, 3, /*withPixels=*/false));
  server.Serve("/junk.tga", "not a picture");
  server.Serve(
      "/list.json",
      List({Entry("../../evil", server.Url("/ok.tga")), Entry("com.ok/../../x", server.Url("/ok.tga")),
            Entry("com..dots", server.Url("/ok.tga")), Entry("com.q&id=other", server.Url("/ok.tga")),
            Entry(std::string(200, 'a'), server.Url("/ok.tga")),
            R"({"AppTitle": "no id", "IconUrl": "/ok.tga"})", R"("a text")",
            Entry("com.file", "file:///etc/passwd"), Entry("com.remote", "http://example.com/p.tga"),
            Entry("com.huge", server.Url("/huge.tga")), Entry("com.junk", server.Url("/junk.tga")),
            Entry("com.good", server.Url("/ok.tga"))}));
  LogCapture log;
  auto* c = Placement(InHouse::Big, server.Url("/list.json"));
  RunUntilReady(c);
  EXPECT_EQ(AppIds(c), std::vector<std::string>{"com.good"});
  // Of the twelve entries seven are refused: five by their id, one for having none and one for
  // being plain text. The five left are com.file, com.remote, com.huge, com.junk and com.good, and
  // the first four then fail on their picture.
  EXPECT_EQ(c->descriptor.AppsCount, 5);  // the refused entries never count
  // Pictures of refused ids are never fetched; refused pictures are never stored.
  EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/list.json", "/huge.tga", "/junk.tga", "/ok.tga"}));
  EXPECT_EQ(DataFiles(), (std::set<std::string>{"data", "data/BigImagecom.good.png"}));
  // The place named in the log counts from 0 over the raw list, refused entries included, so the
  // bare string in seventh position is reported as 6.
  EXPECT_TRUE(log.Contains("/AppsList-Android/0/Id: \"../../evil\" is not a package identifier"));
  EXPECT_TRUE(log.Contains("/AppsList-Android/6: not an object"));
  EXPECT_TRUE(log.Contains("60000 x 60000 pixels"));
  // Addresses the client may not fetch (no file:, plain http only to this machine) fail as downloads.
  int refusedAddresses = 0;
  for (auto& l : log.Lines()) refusedAddresses += l.text.rfind("CrossPromo: WWW error: ", 0) == 0;
  // These are com.file and com.remote, whose addresses never reach the server. The huge and junk
  // pictures do download and are refused afterwards, so they are not counted as WWW errors.
  EXPECT_EQ(refusedAddresses, 2);
}

TEST_F(CrossPromo, AnIconCopyServesALaterOfflineStartAndABrokenDownloadNeverReplacesIt) {
  server.Serve("/a.tga", PictureA());
  server.Serve("/c.tga", PictureC());
  const std::string list =
      List({Entry("com.maker.a", server.Url("/a.tga")), Entry("com.maker.c", server.Url("/c.tga"))});
  server.Serve("/list.json", list);
  // Another kind keeps no copy; Icon does.
  RunUntilReady(Placement(InHouse::Native, server.Url("/list.json")));
  EXPECT_FALSE(fs::exists(dir / "data" / "Native_MoreApps.json"));
  RunUntilReady(Placement(InHouse::Icon, server.Url("/list.json")));
  EXPECT_EQ(FileText("Icon_MoreApps.json"), list);

  // A later download that is no descriptor is refused and the copy stays.
  server.Serve("/list.json", "<html>gateway</html>");
  RunUntilReady(Placement(InHouse::Icon, server.Url("/list.json"), false));
  EXPECT_EQ(FileText("Icon_MoreApps.json"), list);

  // Offline: the cached start shows from the copy and the stored pictures, asking the network nothing.
  const size_t asked = server.Requests().size();
  // Leaves one of the two listed games without a stored picture, so the loop below can meet both a
  // game that can be shown and one that cannot.
  fs::remove(dir / "data" / "IconImagecom.maker.a.png");
  auto* c = Placement(InHouse::Icon, "http://127.0.0.1:1/unreachable", true, /*useOldFile=*/true);
  RunUntilReady(c);
  // The picture addresses in the copied list point at this server, so the count would rise if the
  // cached start fetched any of them.
  EXPECT_EQ(server.Requests().size(), asked);
  EXPECT_EQ(AppIds(c), (std::vector<std::string>{"com.maker.a", "com.maker.c"}));
  // The game whose picture is gone is in the list, but showing it leaves the window as it was.
  for (int i = 0; i < 20; ++i) {
    // Hiding first means an active window can only come from the ShowAd that follows. If
    // com.maker.a is picked, the right-hand side is false and the window has to stay hidden.
    c->HideInhouseAd();
    c->ShowAd();
    EXPECT_EQ(c->PromoWindow->activeSelf(), c->shownId() == "com.maker.c" && c->rotationRoutine);
  }

  // A kind without a copy of its own downloads even when asked for the cached start.
  auto* native = Placement(InHouse::Native, server.Url("/missing.json"), true, true);
  RunUntilReady(native);
  EXPECT_EQ(server.Requests().back(), "/missing.json");
}

TEST_F(CrossPromo, RotationCountsRealTimeWhilePausedAndEachShowRestartsIt) {
  server.Serve("/c.tga", PictureC());
  server.Serve("/list.json", List({Entry("com.only", server.Url("/c.tga"))}));
  auto* c = Placement(InHouse::InhouseAd, server.Url("/list.json"), false);
  RunUntilReady(c);
  // At this scale a frame of 0.1 s moves game time by 0.00001 s. A rotation seen within a few
  // seconds of frames therefore cannot be counting game time.
  Time::SetTimeScale(0.0001f);
  auto frames = [&](double seconds) {
    // Adding 0.5 rounds to the nearest frame instead of cutting off: 2.5 s gives 25 frames even if
    // the product falls slightly short of 25.
    for (int i = 0; i < int(seconds * 10 + 0.5); ++i) engine.Frame(0.1);
  };
  c->ShowAd();
  const RoutineHandle first = c->rotationRoutine;
  ASSERT_TRUE(first);
  frames(3.0);
  c->ShowAd();  // a fresh pick and a fresh timer
  const RoutineHandle second = c->rotationRoutine;
  EXPECT_NE(second, first);
  frames(3.0);  // 6 s after the first show, 3 s after the second: no rotation yet
  EXPECT_EQ(c->rotationRoutine, second);
  frames(2.5);  // 5.5 s after the second
  // By now 8.5 s have passed since the first show. A timer that had not been restarted would have
  // fired before the check at 6 s, so the pair of checks places the rotation between 3 s and 5.5 s
  // after the latest show.
  EXPECT_NE(c->rotationRoutine, second);
  EXPECT_EQ(c->shownId(), "com.only");  // one game: the same one again
  EXPECT_TRUE(c->PromoWindow->activeSelf());
  EXPECT_EQ(engine.routineCount(), 2u);  // the rotation and the start-up routine of Adds, nothing piled up

  c->HideInhouseAd();
  EXPECT_FALSE(c->rotationRoutine);
  // Twice the 5.5 s within which a rotation was seen above, so a timer that survived the hiding
  // would have brought the window back.
  frames(11.0);
  EXPECT_FALSE(c->PromoWindow->activeSelf());
  c->HideInhouseAd();  // safe when nothing is shown

  // Removed ads stop the rotation's next show as any other.
  c->ShowAd();
  // The purchase arrives while a game is on show. The running timer still ends, but the show it
  // asks for is turned down and no new timer is started.
  ads::adkeys::adspur.Set(1);
  frames(5.5);
  EXPECT_FALSE(c->rotationRoutine);
}

// Two outcomes of the same switch: the ordinary placement is only deactivated, while the one whose
// GAString is "Scroll" is destroyed.
TEST_F(CrossPromo, SwitchedOffAtStartARemovableWindowGoesWithoutAskingAnything) {
  adds->DisableInhouseAds("yes");
  auto* kept = Placement(InHouse::TopBanner, server.Url("/list.json"));
  auto* scroll = Placement(InHouse::Icon, server.Url("/list.json"));
  // Placement has already activated the object. Switching it off again before a frame runs gives
  // the chance to set GAString ahead of its start-up.
  scroll->gameObject()->SetActive(false);
  scroll->GAString = "Scroll";
  // A Ref turns false once its object is destroyed, where a plain pointer would be left dangling
  // and could not be tested.
  Ref<GameObject> scrollObject = scroll->gameObject();
  scrollObject->SetActive(true);
  engine.RunFrames(3);
  EXPECT_FALSE(kept->gameObject()->activeSelf());
  EXPECT_FALSE(scrollObject);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(CrossPromo, TheStorePageIsOnlyEverAnHttpsPageOfTheConfiguredHost) {
  auto* c = Placement(InHouse::InhouseAd, "", false);
  engine.RunFrames(2);
  c->OpenPromo("com.q&id=other");
  c->OpenPromo("../x");
  // Assigning the field directly goes around the form check of LoadDeployment, so OpenPromo has to
  // judge the host itself. The id is valid this time, leaving the host as the one reason to
  // refuse.
  ads::AddIds::StoreHost = "evil.example/phish?";
  c->OpenPromo("com.fine");
  EXPECT_TRUE(device().openedURLs.empty());
  ads::AddIds::StoreHost = "store.example.org";
  c->OpenPromo("com.fine");
  EXPECT_EQ(device().openedURLs,
            std::vector<std::string>{"https://store.example.org/store/apps/details?id=com.fine"});
}

// Deactivating an object also stops what lies below it, so a controller whose window is its own
// ancestor would switch itself off on hiding. The nested controller is set up that way, with the
// outer one as the correct counterpart.
TEST_F(CrossPromo, AWindowThatWouldHideItsOwnControllerIsReported) {
  LogCapture log;
  auto* c = Placement(InHouse::InhouseAd, "", false);
  c->gameObject()->SetActive(false);
  GameObject* placement = c->gameObject();
  auto* inner = GameObject::Create("Inner");
  inner->transform()->SetParent(placement->transform());
  auto* nested = inner->AddComponent<CrossPromoController>();
  nested->PromoWindow = placement;  // an ancestor of the controller
  placement->SetActive(true);
  engine.RunFrames(1);
  EXPECT_TRUE(log.Contains("CrossPromo: Inner: PromoWindow is this object or one above it"));
  int reported = 0;
  for (auto& l : log.Lines()) reported += l.text.find("PromoWindow is") != std::string::npos;
  EXPECT_EQ(reported, 1);  // the outer placement, whose window is below it, is fine
}

// Descriptors with random bytes changed, cut or repeated: parsing either refuses the text with its source
// named or keeps only entries whose ids are package identifiers; it never throws.
TEST(CrossPromoDescriptorParse, MutatedDescriptorsNeverYieldAnUnsafeEntry) {
  // The third entry has the wrong type for each member, so even a lightly changed text takes the
  // parser through its type checks.
  const std::string seed =
      List({Entry("com.maker.a", "https://cdn.example.com/a.png"), Entry("com.maker.b", "x"),
            R"({"Id": 5, "IconUrl": ["x"], "AppTitle": null})"});
  // The fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  const char bytes[] = "{}[]\":,.\\/0aZ_-\n\0\xff";
  const std::string alphabet(bytes, sizeof bytes - 1);  // the NUL byte included
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text = seed;
    // One to four changes are made to each text. The test for an empty text protects the remainder
    // below from dividing by zero, since erasing can shorten the text.
    for (int m = 0, n = 1 + int(rng() % 4); m < n && !text.empty(); ++m) {
      size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0: text[at] = alphabet[rng() % alphabet.size()]; break;
        // The length may reach past the end. Both erase and substr then stop at the last
        // character, and the position itself is always inside the text, so neither throws.
        case 1: text.erase(at, 1 + rng() % 8); break;
        default: text.insert(at, text.substr(at, 1 + rng() % 24)); break;
      }
    }
    ads::CrossPromoDescriptor d;
    std::vector<std::string> skipped;
    std::string error;
    bool ok = false;
    ASSERT_NO_THROW(ok = ads::CrossPromoDescriptor::Parse(text, "mutant", &d, &skipped, &error)) << text;
    if (!ok) {
      EXPECT_EQ(error.rfind("mutant: ", 0), 0u) << error;
      continue;
    }
    ++accepted;
    // Holds for partly usable lists as well: skipped entries are left out of the count and the
    // items alike.
    EXPECT_EQ(d.AppsCount, int(d.Items.size()));
    for (auto& item : d.Items) EXPECT_TRUE(ads::IsPackageId(item.Id)) << item.Id;
  }
  EXPECT_GT(accepted, 100);  // the mutations reach the entry checks, not only the JSON reader
}

// An id needs no dot, as the run of 128 letters shows, but where dots occur they may not lead,
// trail or stand side by side. A leading digit is refused although digits are fine later on, and
// 128 characters is the longest length accepted.
TEST(PackageId, AcceptsOnlyAPackageIdentifiersCharacters) {
  const std::pair<std::string, bool> cases[] = {
      {"com.maker.game", true},
      {"com.Maker_2.game3", true},
      {"", false},
      {"../x", false},
      {"a/b", false},
      {"a\\b", false},
      {"a..b", false},
      {".hidden", false},
      {"trailing.", false},
      {"9start", false},
      {"a b", false},
      {"a\nb", false},
      {"a%2F..", false},
      {std::string(128, 'a'), true},
      {std::string(129, 'a'), false},
  };
  for (auto& [id, ok] : cases) EXPECT_EQ(ads::IsPackageId(id), ok) << id;
}

}  // namespace
