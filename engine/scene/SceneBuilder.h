#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/scene/SceneDescription.h"

namespace engine {

// Where the root of a run-time instance goes; scene loads keep the file's poses.
struct Placement {
  Transform* parent = nullptr;
  bool setPose = false;
  Vector3 position;
  Quaternion rotation;
  std::string rootName;  // empty keeps the file's name
  // Leaves the roots inactive after the last slice until Activate() (a scene that replaces another
  // switches on only once the old one is gone).
  bool deferActivation = false;
};

// Creates the objects of a description on the main thread, a slice per Step. Roots stay inactive until
// the last slice and are then activated per their file flags, so every Awake and OnEnable of the load
// runs before any Start.
class SceneBuilder {
 public:
  explicit SceneBuilder(std::shared_ptr<const SceneDescription> description, Placement placement = {});

  // Does up to `maxObjects` objects' worth of work; true once the load is complete.
  bool Step(int maxObjects);
  bool done() const { return activated_; }
  // Every object exists and every field is written.
  bool built() const { return written_ == description_->objects.size() && objects_.size() == written_; }
  void Activate();
  // The activation in steps, in the same order: up to `maxObjects` objects switched on; true once all
  // are. Nothing else may run between the steps (the scene manager holds the frames).
  bool ActivateStep(int maxObjects);
  float progress() const;
  // The created roots, in file order.
  std::vector<GameObject*> roots() const;

 private:
  void Create(size_t index);
  void Write(size_t index);

  std::shared_ptr<const SceneDescription> description_;
  Placement placement_;
  std::vector<Ref<GameObject>> objects_;
  std::vector<std::vector<Ref<Component>>> components_;
  size_t written_ = 0;
  bool activated_ = false;
  size_t nextRoot_ = 0;  // of the description's roots, the next to switch on
  ActivityWalk walk_;
};

// Builds a template at once and activates it: the root is named "<Template>(Clone)". Logs and returns
// null when the template cannot be loaded.
// Templates are parsed once per run and kept; this forgets them (tests that rewrite template files).
void ClearTemplateCache();

GameObject* Instantiate(const TemplateRef& ref, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

}  // namespace engine
