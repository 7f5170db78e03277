/*
 * Builds a small content folder on disk, runs CheckScenes over it and checks that the problems
 * returned point to the one scene and the one template that are wrong.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/scene/FileScenes.h"

using namespace engine;

namespace {

class NeedsCanvas : public Component {
 public:
  static void Describe(TypeBuilder<NeedsCanvas>& t) {
    t.LooksUpObject("GameCanvas").LooksUpTag("MainCamera").LooksUpChild(1);
  }
};

void Write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

TEST(CheckScenes, ReportsWhatAComponentLooksUpAndTheSceneLacks) {
  RegisterComponent<NeedsCanvas>();
  // The process id keeps test processes that run at the same time out of each other's folder.
  auto root = std::filesystem::temp_directory_path() / ("check-" + std::to_string(::getpid()));
  Write(root / "scenes/Good.scene.json",
        R"({"objects": [{"name": "GameCanvas", "tag": "MainCamera", "components": [{"type": "NeedsCanvas"}],
            "children": [{"name": "a"}, {"name": "b"}]}]})");
  Write(root / "scenes/Bare.scene.json",
        R"({"objects": [{"name": "Lonely", "components": [{"type": "NeedsCanvas"}]}]})");
  Write(root / "scenes/Loading.scene.json", R"({"objects": []})");
  Write(root / "templates/Broken.template.json", R"({"name": 3})");
  std::vector<std::string> problems = CheckScenes(root, BuildList{{"Good", "Bare"}, "Loading"});
  // Removed before the first assertion, since a failing ASSERT_EQ leaves the test at once and
  // would leave the folder behind.
  std::filesystem::remove_all(root);
  // Three from Bare, one for each lookup of NeedsCanvas, and one for the template whose name is a
  // number. Good has the object, the tag and a child at index 1, so it adds none.
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_NE(problems[0].find("Bare: NeedsCanvas on \"Lonely\" looks up object \"GameCanvas\""),
            std::string::npos);
  EXPECT_NE(problems[1].find("tag \"MainCamera\""), std::string::npos);
  EXPECT_NE(problems[2].find("uses child 1, but the object has 0 children"), std::string::npos);
  EXPECT_NE(problems[3].find("Broken.template.json"), std::string::npos);
}

}  // namespace
