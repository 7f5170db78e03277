#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TerrainData.h"
#include "engine/physics/PhysicsTypes.h"

class btCollisionShape;
class btTriangleIndexVertexArray;
struct btTriangleInfoMap;

namespace engine {

class Rigidbody;
struct PhysicsPart;

// A collision volume. On the object of a rigid body, or on any object below it, it is part of that
// body; elsewhere it is static. A trigger reports overlaps and never pushes.
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vector3 center;  // in the object's local space
  float friction = 0.6f;
  float bounciness = 0.0f;

  Collider();
  ~Collider() override;
  void OnEnable() override;
  void OnDisable() override;

  // The body this collider belongs to, if any (null before the physics world has seen it).
  Rigidbody* attachedRigidbody() const;
  // Call after changing the size fields or isTrigger at run time.
  void ShapeChanged();

  uint64_t serial() const { return serial_; }
  // The shape in the object's space without `center`, built from the fields and the object's scale.
  virtual std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, bool onBody) const = 0;
  virtual bool StaticOnly() const { return false; }
  // Where the shape's origin sits in the object's local space.
  virtual Vector3 ShapeOffset(Vector3 scale) const { return Vector3::Scale(center, scale); }
  // Approximate volume, for the centre of mass.
  virtual float Volume(Vector3 scale) const = 0;

  static void DescribeBase(ComponentType& t);

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  friend class Contacts;
  uint64_t serial_ = 0;
  PhysicsPart* part_ = nullptr;
  int childIndex_ = -1;
  std::unique_ptr<btCollisionShape> shape_;
  bool shapeDirty_ = true;
  bool shapeOnBody_ = false;
  bool appliedTrigger_ = false;
  bool registered_ = false;
  bool queued_ = false;  // in the world's list of changed colliders
  // Whether this collider's object has trigger (2) or collision (1) receivers, as of a components
  // generation.
  uint64_t receiversGeneration_ = 0;
  int receiversKnown_ = 0, receives_ = 0;
};

class BoxCollider : public Collider {
 public:
  Vector3 size = Vector3::one();
  std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, bool onBody) const override;
  float Volume(Vector3 scale) const override;
  static void Describe(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, bool onBody) const override;
  float Volume(Vector3 scale) const override;
  static void Describe(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // 0 X, 1 Y, 2 Z
  std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, bool onBody) const override;
  float Volume(Vector3 scale) const override;
  static void Describe(TypeBuilder<CapsuleCollider>& t);
};

// Triangles in the object's local space.
struct MeshData {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;  // three indices per triangle
};

// A triangle mesh, or its convex hull when `convex` (required on moving bodies; a non-convex mesh on a
// dynamic body is used as its hull). Switch with SetConvex at run time.
class MeshCollider : public Collider {
 public:
  std::shared_ptr<const MeshData> sharedMesh;
  bool convex = false;

  MeshCollider();
  ~MeshCollider() override;
  void SetConvex(bool value);
  void SetMesh(std::shared_ptr<const MeshData> mesh);
  bool StaticOnly() const override { return !convex; }
  std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, bool onBody) const override;
  float Volume(Vector3 scale) const override;
  static void Describe(TypeBuilder<MeshCollider>& t);

 private:
  mutable std::unique_ptr<btTriangleIndexVertexArray> triangles_;
  mutable std::unique_ptr<btTriangleInfoMap> edgeInfo_;
  mutable std::vector<float> scaledVertices_;
};

// A height field from terrain data, its first sample at the object's origin. Internal edges are
// smoothed so bodies sliding or rolling across triangle seams do not bump. A terrain on the same object
// hands over the heights it draws.
class TerrainCollider : public Collider, public TerrainDataReader {
 public:
  TerrainCollider();
  ~TerrainCollider() override;
  void TerrainDataChanged() override;
  // The height field at the object's present scale, with its internal-edge data: most of a level's
  // set-up, so the loading scene's worker makes it.
  Preparation Prepare() const override;
  std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, bool onBody) const override;
  bool StaticOnly() const override { return true; }
  static void Describe(TypeBuilder<TerrainCollider>& t);
  Vector3 ShapeOffset(Vector3 scale) const override;
  float Volume(Vector3) const override { return 0; }

 private:
  mutable std::unique_ptr<btTriangleInfoMap> edgeInfo_;
  mutable std::vector<float> samples_;
  mutable std::shared_ptr<TerrainDerived> prepared_;  // taken by the next build that matches it
};

}  // namespace engine
