#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;

// Position, rotation and scale of an object relative to its parent, and the object's place in the tree.
// World values are cached and recomputed lazily after a change anywhere above.
class Transform : public Object {
 public:
  explicit Transform(GameObject* owner) : gameObject_(owner) {}

  GameObject* gameObject() const { return gameObject_; }

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion r);
  void SetLocalScale(Vector3 s);
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  Vector3 lossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion r);
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, Quaternion r);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().InverseAffine(); }
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  // Directions ignore scale; vectors do not.
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
  Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

  enum class Space { Self, World };
  void Translate(Vector3 d, Space space = Space::Self);
  void Rotate(Vector3 eulers, Space space = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  // Turns forward towards the point, keeping `worldUp` as close to up as possible.
  void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) {
    LookAt(target.position(), worldUp);
  }

  // Changes whenever the world pose (or scale) may have changed since it was last read: a caller that
  // read the pose with version v and sees v again may keep what it read.
  uint32_t poseVersion() const { return poseVersion_; }

  Transform* parent() const { return parent_; }
  Transform* root();
  // Keeps the world pose unless worldPositionStays is false, in which case the local values stay.
  // Refuses (and logs) a parent that is this transform or one of its descendants.
  bool SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children().size()); }
  Transform* GetChild(int index) const;
  // Child by name, or a path of names separated by '/'; inactive children are found too.
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* other) const;
  void DetachChildren();
  const std::vector<Transform*>& children() const {
    if (childHoles_) CloseChildHoles();
    return children_;
  }

 private:
  friend class GameObject;
  friend class Engine;
  void Invalidate();
  void RemoveFromParent();
  // A leaving child leaves a hole, closed in order before anyone reads the list, so removing many
  // children of one parent costs each removal nothing.
  void CloseChildHoles() const;

  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  mutable std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  mutable Matrix4x4 world_;
  mutable Quaternion worldRotation_;
  mutable bool dirty_ = true;
  mutable bool childHoles_ = false;
  uint32_t poseVersion_ = 0;
  mutable uint32_t siblingSlot_ = 0;  // in the parent's children
};

}  // namespace engine
