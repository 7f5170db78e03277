#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"

namespace engine {

// Scenes from content/scenes/<Name>.scene.json, parsed on any thread and built in slices.
class FileSceneSource : public SceneSource {
 public:
  explicit FileSceneSource(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}
  std::unique_ptr<SceneContent> Prepare(const std::string& name, std::string* error) override;
  std::filesystem::path SceneFile(const std::string& name) const {
    return root_ / "scenes" / (name + ".scene.json");
  }

 private:
  std::filesystem::path root_;
};

// Loads every scene of the build list and every template, and reports each object name, tag and child
// index that a component looks up at run time and that its scene lacks. Returns the problems found,
// one line each; empty when everything is in place.
std::vector<std::string> CheckScenes(const std::filesystem::path& contentRoot, const BuildList& list);

}  // namespace engine
