/*
 * Keeps a tree of local poses and derives world poses from it on demand. Setters write local
 * values and call Invalidate, which marks the subtree dirty; the next read of a world value
 * recomputes it along with any dirty ancestors. World setters convert into the parent's space and
 * then use the local setters. A removed child may leave a null slot, so code that relies on places
 * in the list calls children() first.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void Transform::Invalidate() {
  if (dirty_) return;  // descendants of a dirty transform are dirty already
  dirty_ = true;
  // Counts steps from clean to dirty, so ten moves with no world read in between raise it once.
  ++poseVersion_;
  if (ObjectWatcher* w = gameObject_->watcher()) w->PoseChanged();
  for (Transform* c : children_)
    if (c) c->Invalidate();
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  Invalidate();
}

void Transform::SetLocalRotation(Quaternion r) {
  localRotation_ = r.Normalized();
  Invalidate();
}

void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  Invalidate();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
      world_ = parent_->localToWorldMatrix() * local;
      // Composed apart from the matrix, which mixes in scale. Normalizing keeps rounding errors
      // from growing down the tree.
      worldRotation_ = (parent_->rotation() * localRotation_).Normalized();
    } else {
      world_ = local;
      worldRotation_ = localRotation_;
    }
    dirty_ = false;
  }
  return world_;
}

Vector3 Transform::position() const {
  const Matrix4x4& m = localToWorldMatrix();
  return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

Quaternion Transform::rotation() const {
  localToWorldMatrix();
  return worldRotation_;
}

// Multiplies scales per component and ignores rotation, so it is approximate for a turned child of
// an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(Quaternion r) {
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * r : r);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion r) {
  SetPosition(p);
  SetRotation(r);
}

void Transform::Translate(Vector3 d, Space space) {
  SetPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

void Transform::Rotate(Vector3 eulers, Space space) {
  Quaternion q = Quaternion::Euler(eulers);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * rotation());
  }
}

// Swings the offset from the point, then turns the object by the same amount: 180 degrees about up
// through (1,0,0) takes (3,0,0) to (-1,0,0).
void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
  Vector3 d = worldPoint - position();
  if (d.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(d, worldUp));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

// Siblings keep their slot numbers: taking the middle of slots 0, 1, 2 leaves 0 and 2 valid with a
// null between. The caller must invalidate the pose.
void Transform::RemoveFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  if (siblingSlot_ + 1 == siblings.size()) {
    siblings.pop_back();
  } else {
    siblings[siblingSlot_] = nullptr;
    parent_->childHoles_ = true;
  }
  parent_ = nullptr;
}

void Transform::CloseChildHoles() const {
  std::erase(children_, nullptr);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->siblingSlot_ = static_cast<uint32_t>(i);
  childHoles_ = false;
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return true;
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("SetParent: \"", gameObject_->name, "\" cannot become a child of itself or its descendant \"",
               newParent->gameObject_->name, "\"");
    return false;
  }
  // World pose and activity are read before the links change, as both depend on the old parent.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  bool wasActive = gameObject_->activeInHierarchy();
  if (parent_)
    RemoveFromParent();
  else
    Engine::current().RootChanged(gameObject_, false);
  if (newParent) {
    parent_ = newParent;
    siblingSlot_ = static_cast<uint32_t>(newParent->children_.size());
    newParent->children_.push_back(this);
  } else {
    Engine::current().RootChanged(gameObject_, true);
  }
  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * worldRot).Normalized() : worldRot;
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    // A parent scale of 0 cannot be divided out, so the world scale is kept; otherwise 6 under a
    // parent of 2 becomes 3.
    auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
    localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
  }
  // Invalidate returns at once on a dirty transform; clearing the flag makes it raise the version
  // and reach the children.
  dirty_ = false;
  Invalidate();
  ComponentsChanged();  // activity in the hierarchy may follow the new parent
  gameObject_->HierarchyActivityChanged(wasActive);
  return true;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Log::Error("Transform child out of bounds: \"", gameObject_->name, "\" has ", childCount(),
               " children, asked for ", index);
    return nullptr;
  }
  return children()[index];
}

// Takes the first match at each level and never goes back: "Arm/Hand" gives null if the first Arm
// has no Hand, even when a second Arm has one. An empty path looks for a child with an empty name.
Transform* Transform::Find(const std::string& path) const {
  const Transform* t = this;
  size_t start = 0;
  while (t && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Transform* c : t->children())
      if (c->gameObject_->name == part) {
        next = c;
        break;
      }
    t = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return gameObject_->RootIndex();
  parent_->children();  // closes the holes, which numbers the slots
  return static_cast<int>(siblingSlot_);
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return gameObject_->SetRootIndex(index);
  parent_->children();
  auto& s = parent_->children_;
  s.erase(s.begin() + static_cast<std::ptrdiff_t>(siblingSlot_));
  // The index counts places after the removal: moving A to 2 in A, B, C leaves B, C and then gives
  // B, C, A.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
  for (size_t i = 0; i < s.size(); ++i) s[i]->siblingSlot_ = static_cast<uint32_t>(i);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? parent_->childCount() : 1 << 30); }

// Working from the back lets each removal pop the last slot and leave no hole.
void Transform::DetachChildren() {
  while (!children().empty()) children_.back()->SetParent(nullptr, true);
}

}  // namespace engine
