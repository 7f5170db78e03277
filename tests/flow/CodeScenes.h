/*
 * Supplies scenes from a map of functions instead of files, so tests can load them through
 * SceneManager. Prepare looks the name up and hands a copy of the entry to a Content, whose Build
 * is repeated until it returns true; the result is then activated at once or in steps.
 */
#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/core/SceneManager.h"

// Scenes made in code for tests: a root named after the scene, `filler` plain children made a few
// at a time, then `populate` adds the scene's own objects under the root.
class CodeSceneSource : public engine::SceneSource {
 public:
  struct Scene {
    std::function<void(engine::GameObject* root)> populate;
    int filler = 0;
  };
  std::map<std::string, Scene> scenes;

  std::unique_ptr<engine::SceneContent> Prepare(const std::string& name, std::string* error) override {
    auto it = scenes.find(name);
    if (it == scenes.end()) {
      *error = "no scene \"" + name + "\"";
      return nullptr;
    }
    return std::make_unique<Content>(name, it->second);
  }

 private:
  class Content : public engine::SceneContent {
   public:
    Content(std::string name, Scene scene) : name_(std::move(name)), scene_(std::move(scene)) {}
    bool Build(int budget) override {
      if (!root_) {
        root_ = engine::GameObject::Create(name_);
        // Inactive while building, so the scene's objects do not come alive before activation.
        root_->SetActive(false);
        --budget;
      }
      // With filler 5 and a budget of 3, the first call makes the root and two children; the next
      // makes the other three and goes on to populate.
      for (; made_ < scene_.filler && budget > 0; ++made_, --budget)
        engine::GameObject::Create("filler")->transform()->SetParent(root_->transform());
      if (made_ < scene_.filler) return false;
      if (scene_.populate && !populated_) scene_.populate(root_);
      populated_ = true;
      return true;
    }
    float progress() const override {
      // A scene without filler counts as complete, which also avoids dividing by zero.
      return scene_.filler ? static_cast<float>(made_) / scene_.filler : 1.0f;
    }
    void Activate() override { root_->SetActive(true); }
    bool ActivateSome(int budget) override {
      // The walk is created once; later calls go on from where it stopped.
      if (!walking_) walk_ = root_->ActivateInSteps(), walking_ = true;
      return walk_.Step(budget);
    }

   private:
    std::string name_;
    Scene scene_;
    engine::GameObject* root_ = nullptr;
    int made_ = 0;
    bool populated_ = false;
    engine::ActivityWalk walk_;
    bool walking_ = false;
  };
};

template <typename T>
T* AddUnder(engine::GameObject* root, const std::string& name) {
  engine::GameObject* o = engine::GameObject::Create(name);
  o->transform()->SetParent(root->transform());
  return o->AddComponent<T>();
}
