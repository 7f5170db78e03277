/*
 * Turns a scene name into a parsed description that is built in slices, and checks a content
 * folder for lookups its scenes cannot satisfy. Prepare parses the file and hands the shared
 * description to a content object that forwards to a SceneBuilder: Build until it returns true,
 * then activation. CheckScenes uses the same parser but creates no objects; it compares the
 * lookups declared by component types with the parsed objects.
 */
#include "engine/scene/FileScenes.h"

#include <set>

#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneParser.h"

namespace engine {
namespace {

class FileSceneContent : public SceneContent {
 public:
  explicit FileSceneContent(std::shared_ptr<const SceneDescription> d)
      : builder_(std::move(d), DeferredPlacement()) {}
  bool Build(int budget) override { return builder_.Step(budget); }
  // A scene without objects is built from the start, yet the builder reports 0 for it until
  // activation, so built() is asked first.
  float progress() const override { return builder_.built() ? 1.0f : builder_.progress(); }
  void Activate() override { builder_.Activate(); }
  bool ActivateSome(int budget) override { return builder_.ActivateStep(budget); }

 private:
  static Placement DeferredPlacement() {
    Placement p;
    p.deferActivation = true;
    return p;
  }
  SceneBuilder builder_;
};

// Names and tags are gathered from the whole scene before any lookup is judged, so the order of
// objects does not matter. Child lookups count direct children: index 2 on an object with 2
// children is reported, since it needs a third.
std::vector<std::string> MissingLookups(const SceneDescription& d, const std::string& label) {
  std::set<std::string> names, tags;
  std::vector<int> childCount(d.objects.size(), 0);
  for (size_t i = 0; i < d.objects.size(); ++i) {
    names.insert(d.objects[i].name);
    tags.insert(d.objects[i].tag);
    if (d.objects[i].parent >= 0) ++childCount[static_cast<size_t>(d.objects[i].parent)];
  }
  std::vector<std::string> out;
  for (size_t i = 0; i < d.objects.size(); ++i)
    for (const ComponentDescription& c : d.objects[i].components)
      for (const RuntimeLookup& l : c.type->lookups) {
        std::string who = label + ": " + c.type->name + " on \"" + d.objects[i].name + "\" ";
        if (l.kind == RuntimeLookup::Object && !names.count(l.name))
          out.push_back(who + "looks up object \"" + l.name + "\", which the scene lacks");
        else if (l.kind == RuntimeLookup::Tag && !tags.count(l.name))
          out.push_back(who + "looks up tag \"" + l.name + "\", which no object of the scene has");
        else if (l.kind == RuntimeLookup::Child && childCount[i] <= l.index)
          out.push_back(who + "uses child " + std::to_string(l.index) + ", but the object has " +
                        std::to_string(childCount[i]) + " children");
      }
  return out;
}

}  // namespace

std::unique_ptr<SceneContent> FileSceneSource::Prepare(const std::string& name, std::string* error) {
  // A name can come from a file or a message ("../../x"); without a content folder there is nothing to read.
  std::error_code ec;
  // InsideContent is also false when the root has no canonical path, so without the exists test a
  // missing folder would be reported as a scene lying outside it.
  if (std::filesystem::exists(root_, ec) && !InsideContent(SceneFile(name), root_)) {
    *error = SceneFile(name).generic_string() + ": the scene lies outside the content folder";
    return nullptr;
  }
  ParseResult parsed = ParseScene(SceneFile(name), root_);
  if (!parsed) {
    *error = parsed.error;
    return nullptr;
  }
  return std::make_unique<FileSceneContent>(parsed.description);
}

std::vector<std::string> CheckScenes(const std::filesystem::path& contentRoot, const BuildList& list) {
  std::vector<std::string> problems;
  FileSceneSource source(contentRoot);
  std::vector<std::string> names = list.scenes;
  names.push_back(list.loading);
  for (const std::string& name : names) {
    ParseResult parsed = ParseScene(source.SceneFile(name), contentRoot);
    if (!parsed) {
      problems.push_back(parsed.error);
      // Without a description there are no lookups to check, but the remaining scenes still get
      // their turn.
      continue;
    }
    auto missing = MissingLookups(*parsed.description, name);
    problems.insert(problems.end(), missing.begin(), missing.end());
  }
  std::error_code ec;
  // With the error code a missing templates folder gives an empty range instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(contentRoot / "templates", ec)) {
    std::string file = entry.path().filename().string();
    const std::string suffix = ".template.json";
    // The size test keeps the subtraction from wrapping and skips a file that is nothing but the
    // suffix. "Crate.template.json" has 19 characters, the suffix 14, so the name is the first 5.
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    // Templates are only parsed here; their lookups are judged in the scenes that instance them,
    // where their objects are already expanded.
    ParseResult parsed = ParseTemplate(file.substr(0, file.size() - suffix.size()), contentRoot);
    if (!parsed) problems.push_back(parsed.error);
  }
  return problems;
}

}  // namespace engine
