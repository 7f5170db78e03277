/*
 * Turns a SceneDescription into live objects in three phases, each of which can be spread over
 * several calls. Step first creates the objects with their components, then writes the fields, and
 * activation finally switches on the roots. objects_ and components_ run parallel to the
 * description's lists, so an index in the description finds the live object. Instantiate runs the
 * same phases in one go on a cached template.
 */
#include "engine/scene/SceneBuilder.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/scene/SceneParser.h"

namespace engine {

SceneBuilder::SceneBuilder(std::shared_ptr<const SceneDescription> description, Placement placement)
    : description_(std::move(description)), placement_(std::move(placement)) {}

float SceneBuilder::progress() const {
  if (activated_) return 1.0f;
  // Each object counts twice, once when created and once when written: with 10 objects created and
  // 5 of them written this gives 15 / 20 = 0.75.
  size_t total = description_->objects.size() * 2;
  return total == 0 ? 0.0f : static_cast<float>(objects_.size() + written_) / static_cast<float>(total);
}

bool SceneBuilder::Step(int maxObjects) {
  // Reached again after a deferred build, or at once for an empty description, which is built from
  // the start.
  if (activated_ || built()) {
    if (!activated_ && !placement_.deferActivation) Activate();
    return true;
  }
  const size_t count = description_->objects.size();
  // At least one unit, so that a caller looping on a budget of 0 or less still gets to the end.
  int budget = std::max(maxObjects, 1);
  // Fields are written once every object exists, since a reference may point anywhere in the file.
  for (; budget > 0 && objects_.size() < count; --budget) Create(objects_.size());
  // Writing takes what creation left of the budget: with 3 objects and a budget of 5, one call
  // creates 3 and writes 2, and the next writes the last.
  for (; budget > 0 && objects_.size() == count && written_ < count; --budget) Write(written_++);
  if (!built()) return false;
  if (!placement_.deferActivation) Activate();
  return true;
}

void SceneBuilder::Create(size_t index) {
  const ObjectDescription& d = description_->objects[index];
  bool root = d.parent < 0;
  GameObject* o = GameObject::Create(root && !placement_.rootName.empty() ? placement_.rootName : d.name);
  o->tag = d.tag;
  o->layer = d.layer;
  // Empty still, so these changes run no callbacks; components added below an inactive root stay asleep.
  o->SetActive(root ? false : d.active);
  // Parents come before their children in the description, so objects_ already has an entry for
  // the parent.
  Transform* parent = root ? placement_.parent : objects_[d.parent]->transform();
  if (parent) o->transform()->SetParent(parent, false);
  o->transform()->SetLocalPosition(d.position);
  o->transform()->SetLocalRotation(Quaternion::Euler(d.rotation));
  o->transform()->SetLocalScale(d.scale);
  // The placement's pose comes after the file's and replaces its position and rotation; the file's
  // scale stays.
  if (root && placement_.setPose)
    o->transform()->SetPositionAndRotation(placement_.position, placement_.rotation);
  objects_.emplace_back(o);
  // One entry per described component, in file order: Write and component references find them by
  // that index.
  auto& made = components_.emplace_back();
  for (const ComponentDescription& c : d.components) made.emplace_back(o->AddComponent(*c.type));
}

void SceneBuilder::Write(size_t index) {
  const ObjectDescription& d = description_->objects[index];
  for (size_t k = 0; k < d.components.size(); ++k) {
    Component* component = components_[index][k].get();
    if (!component) continue;  // destroyed by game code between slices
    for (const FieldSetting& s : d.components[k].fields) {
      std::vector<FieldValue> values;
      values.reserve(s.values.size());
      for (const ParsedValue& v : s.values) {
        values.push_back(std::visit(
            [&](const auto& x) -> FieldValue {
              using X = std::decay_t<decltype(x)>;
              // Indices become pointers here. An empty reference, or one to an object destroyed
              // since its creation, is written as null.
              if constexpr (std::is_same_v<X, ObjectIndexRef>) {
                if (x.object < 0) return static_cast<Object*>(nullptr);
                GameObject* target = objects_[static_cast<size_t>(x.object)].get();
                if (!target) return static_cast<Object*>(nullptr);
                if (s.field->kind == FieldKind::TransformRef)
                  return static_cast<Object*>(target->transform());
                if (s.field->kind == FieldKind::ComponentRef)
                  return static_cast<Object*>(
                      components_[static_cast<size_t>(x.object)][static_cast<size_t>(x.component)].get());
                return static_cast<Object*>(target);
              } else {
                return x;
              }
            },
            v));
      }
      // The values go over in one call, so a list field receives its whole list and a plain field
      // a list of one.
      s.field->write(*component, values);
    }
  }
  // Every field of the object is in place, so a component may start work on what they name.
  for (const Ref<Component>& component : components_[index])
    if (component) component->Preload();
}

void SceneBuilder::Activate() {
  while (!ActivateStep(1 << 30)) {
  }
}

bool SceneBuilder::ActivateStep(int maxObjects) {
  if (activated_) return true;
  int budget = std::max(maxObjects, 1);
  // When the walk over one root is finished, the loop takes the next. The budget is tested before
  // nextRoot_ moves, so a call that runs out skips no root.
  while (walk_.Step(budget)) {
    if (budget <= 0) return false;
    // Root by root in file order, as SetActive(true) on each would.
    if (nextRoot_ == description_->roots.size()) {
      activated_ = true;
      return true;
    }
    int r = description_->roots[nextRoot_++];
    // A root the file marks inactive stays as Create left it, and a destroyed one is passed over.
    if (GameObject* o = objects_[static_cast<size_t>(r)].get(); o && description_->objects[r].active)
      walk_ = o->ActivateInSteps();
  }
  return false;
}

// Before creation is finished this holds just the roots made so far; a root destroyed since gives
// a null entry.
std::vector<GameObject*> SceneBuilder::roots() const {
  std::vector<GameObject*> out;
  for (int r : description_->roots)
    if (static_cast<size_t>(r) < objects_.size()) out.push_back(objects_[static_cast<size_t>(r)].get());
  return out;
}

namespace {
// Parsed templates by content root and name; run-time instantiation happens on the main thread only.
std::map<std::pair<std::string, std::string>, std::shared_ptr<const SceneDescription>>& TemplateCache() {
  static std::map<std::pair<std::string, std::string>, std::shared_ptr<const SceneDescription>> cache;
  return cache;
}
}  // namespace

void ClearTemplateCache() { TemplateCache().clear(); }

GameObject* Instantiate(const TemplateRef& ref, Vector3 position, Quaternion rotation, Transform* parent) {
  auto& cached = TemplateCache()[{ref.contentRoot, ref.name}];
  if (!cached) {
    ParseResult parsed = ParseTemplate(ref.name, ref.contentRoot);
    if (!parsed) {
      Log::Error("Instantiate: ", parsed.error);
      // Removes the empty entry that the lookup above inserted. `cached` refers to that entry and
      // must not be used after this.
      TemplateCache().erase({ref.contentRoot, ref.name});
      return nullptr;
    }
    cached = parsed.description;
  }
  // The builder holds its own share of the description, so clearing the cache during activation
  // does not pull it away.
  SceneBuilder builder(cached, {parent, true, position, rotation, ref.name + "(Clone)"});
  // One call does up to 1,048,576 units and an object takes two, so a template of 1,000,000
  // objects needs a second call.
  while (!builder.Step(1 << 20)) {
  }
  // A parsed template has exactly one root, so front() has an element.
  return builder.roots().front();
}

}  // namespace engine
