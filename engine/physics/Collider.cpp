/*
 * Turns collider components into Bullet shapes and keeps the current physics world informed of
 * them. Enabling and disabling add and remove a collider there, and ShapeChanged marks it for the
 * world when its fields change. Each BuildShape bakes the object's scale into the new shape, while
 * Volume gives a rougher figure from the same fields. Mesh and terrain shapes read vertices,
 * heights and edge data in place, so those buffers stay in the collider and must live as long as
 * the shape.
 */
#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

Collider::Collider() = default;
Collider::~Collider() {
  // Covers a collider destroyed while still registered; the world may already be gone by then.
  if (registered_ && PhysicsWorld::current()) PhysicsWorld::current()->impl().RemoveCollider(this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().AddCollider(this);
}

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().RemoveCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const { return part_ ? part_->body : nullptr; }

void Collider::ShapeChanged() {
  // Set even when the collider is unregistered, so a change made while disabled is remembered.
  shapeDirty_ = true;
  if (registered_ && PhysicsWorld::current()) PhysicsWorld::current()->impl().MarkChanged(this);
}

void Collider::DescribeBase(ComponentType& type) {
  TypeBuilder<Collider> t(type);
  ENGINE_FIELDS(t, isTrigger, center, friction, bounciness);
}

namespace {
float MaxAbs(Vector3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }
}  // namespace

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(Vector3 scale, bool) const {
  // Bullet takes half extents: size 2 at scale 3 gives 3.
  Vector3 half = Vector3::Scale(size, scale) * 0.5f;
  return std::make_unique<btBoxShape>(ToBt(half));
}
float BoxCollider::Volume(Vector3 s) const { return std::fabs(size.x * size.y * size.z * s.x * s.y * s.z); }
void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
  DescribeBase(t.type());
  ENGINE_FIELDS(t, size);
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(Vector3 scale, bool) const {
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 3) becomes 1.5.
  return std::make_unique<btSphereShape>(radius * MaxAbs(scale));
}
float SphereCollider::Volume(Vector3 s) const {
  float r = radius * MaxAbs(s);
  return 4.0f / 3.0f * Mathf::PI * r * r * r;
}
void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
  DescribeBase(t.type());
  ENGINE_FIELDS(t, radius);
}

// The radius follows the larger scale across the axis, the height the scale along it. Bullet's
// height excludes the caps: radius 0.5, height 2 along Y at scale (1, 3, 2) gives r = 1 and h = 6
// - 2 = 4. When the caps use up the whole height, h stops at 0 and a sphere is left.
std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(Vector3 s, bool) const {
  int axis = std::clamp(direction, 0, 2);
  float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  float r = radius * std::fabs(across);
  float h = std::max(height * std::fabs(s[axis]) - 2 * r, 0.0f);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
  return std::make_unique<btCapsuleShape>(r, h);
}
// Cylinder plus two half spheres, with the largest scale used for both radius and height, so
// uneven scales overestimate. The defaults at scale 1 give r = 0.5, h = 1 and about 1.31.
float CapsuleCollider::Volume(Vector3 s) const {
  float r = radius * MaxAbs(s);
  float h = std::max(height * MaxAbs(s) - 2 * r, 0.0f);
  return Mathf::PI * r * r * (h + 4.0f / 3.0f * r);
}
void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
  DescribeBase(t.type());
  ENGINE_FIELDS(t, radius, height, direction);
}

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetConvex(bool value) {
  if (value == convex) return;
  convex = value;
  ShapeChanged();
}

void MeshCollider::SetMesh(std::shared_ptr<const MeshData> mesh) {
  sharedMesh = std::move(mesh);
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(Vector3 scale, bool onBody) const {
  if (!sharedMesh || sharedMesh->vertices.empty()) return std::make_unique<btEmptyShape>();
  const MeshData& m = *sharedMesh;
  // Fewer than three indices make no triangle, so such a mesh also becomes a hull.
  if (convex || onBody || m.triangles.size() < 3) {
    if (!convex && onBody)
      Log::Warning("mesh collider on \"", gameObject()->name, "\" moves: using its convex hull");
    auto hull = std::make_unique<btConvexHullShape>();
    // False postpones the bounds update, which then runs once after the last point instead of for
    // each.
    for (Vector3 v : m.vertices) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    hull->setMargin(0.01f);
    return hull;
  }
  // The triangle shape reads this buffer in place, so a shape from an earlier build must not be
  // used once a rebuild starts.
  scaledVertices_.clear();
  for (Vector3 v : m.vertices) {
    Vector3 s = Vector3::Scale(v, scale);
    scaledVertices_.insert(scaledVertices_.end(), {s.x, s.y, s.z});
  }
  // Indices are read straight from the mesh, so sharedMesh must outlive the shape; the cast is
  // there only because Bullet wants a non-const pointer. Leftover indices are dropped: 7 make 2
  // triangles.
  triangles_ = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(m.triangles.size() / 3), const_cast<int*>(m.triangles.data()), 3 * sizeof(int),
      static_cast<int>(m.vertices.size()), scaledVertices_.data(), 3 * sizeof(float));
  auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
  edgeInfo_ = std::make_unique<btTriangleInfoMap>();
  // Leaves the shape pointing at the map, hence its place in a member.
  btGenerateInternalEdgeInfo(shape.get(), edgeInfo_.get());
  return shape;
}
// Volume of the scaled bounding box, not of the mesh itself; a flat mesh aligned to an axis gives
// 0.
float MeshCollider::Volume(Vector3 s) const {
  if (!sharedMesh || sharedMesh->vertices.empty()) return 0;
  Vector3 lo = sharedMesh->vertices[0], hi = lo;
  for (Vector3 v : sharedMesh->vertices) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  Vector3 d = Vector3::Scale(hi - lo, s);
  return std::fabs(d.x * d.y * d.z);
}
void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
  DescribeBase(t.type());
  ENGINE_FIELDS(t, convex);
}

TerrainCollider::TerrainCollider() = default;
TerrainCollider::~TerrainCollider() = default;

namespace {
// A height field and what it points into; the same on any thread for the same heights and scale.
struct Heightfield : TerrainDerived {
  // Compared by address to recognise the data, never read through.
  const TerrainData* source = nullptr;
  Vector3 scale;
  std::vector<float> samples;
  std::unique_ptr<btHeightfieldTerrainShape> shape;
  std::unique_ptr<btTriangleInfoMap> edgeInfo;
};

// Needs valid data, since the lowest and highest samples are dereferenced unchecked; both callers
// test Valid() first. It works only from its arguments, which lets a worker thread run it.
std::shared_ptr<Heightfield> BuildHeightfield(const TerrainData& d, Vector3 scale) {
  auto f = std::make_shared<Heightfield>();
  f->source = &d;
  f->scale = scale;
  f->samples.assign(d.heights.begin(), d.heights.end());
  for (float& h : f->samples) h *= scale.y;
  auto [lo, hi] = std::minmax_element(f->samples.begin(), f->samples.end());
  // Flat ground still gets a height range of at least 0.001.
  float minH = *lo, maxH = std::max(*hi, *lo + 1e-3f);
  f->shape =
      std::make_unique<btHeightfieldTerrainShape>(d.width, d.depth, f->samples.data(), minH, maxH, 1, false);
  // Samples already carry scale.y, so the vertical factor is 1. Spacing counts gaps, not samples:
  // 129 samples over 256 units lie 2 apart.
  f->shape->setLocalScaling(
      btVector3(d.sizeX * scale.x / (d.width - 1), 1, d.sizeZ * scale.z / (d.depth - 1)));
  f->shape->buildAccelerator();
  f->edgeInfo = std::make_unique<btTriangleInfoMap>();
  btGenerateInternalEdgeInfo(f->shape.get(), f->edgeInfo.get());
  return f;
}

Vector3 AbsoluteScale(Vector3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }
}  // namespace

void TerrainCollider::TerrainDataChanged() {
  // Taken before ShapeChanged so the rebuild can find it; a null here also discards an older
  // preparation.
  prepared_ = std::move(prepared);
  ShapeChanged();
}

TerrainDataReader::Preparation TerrainCollider::Prepare() const {
  // The scale the physics world will build at, unless something moves the object first.
  Vector3 scale = AbsoluteScale(transform()->lossyScale());
  // Captures the scale by value and not the component, so the worker never touches the collider.
  return [scale](const TerrainData& d) -> std::shared_ptr<TerrainDerived> {
    if (!d.Valid()) return nullptr;
    return BuildHeightfield(d, scale);
  };
}

std::unique_ptr<btCollisionShape> TerrainCollider::BuildShape(Vector3 scale, bool) const {
  if (!terrainData || !terrainData->Valid()) {
    Log::Error("terrain collider on \"", gameObject()->name, "\" has no valid terrain data");
    return std::make_unique<btEmptyShape>();
  }
  // A preparation is used up by one build whether it fits or not. Other data or a scale that
  // differs at all, such as an object resized after Prepare, means building again here.
  std::shared_ptr<Heightfield> f = std::dynamic_pointer_cast<Heightfield>(std::move(prepared_));
  prepared_.reset();
  if (!f || f->source != terrainData.get() || f->scale != scale) f = BuildHeightfield(*terrainData, scale);
  // The shape reads the samples where they are; moving the vector keeps its buffer.
  samples_ = std::move(f->samples);
  edgeInfo_ = std::move(f->edgeInfo);
  return std::move(f->shape);
}

Vector3 TerrainCollider::ShapeOffset(Vector3 scale) const {
  // Bullet centres a height field on its bounds; our first sample sits at the origin.
  if (!terrainData || !terrainData->Valid()) return {};
  // Must repeat the range computed in BuildHeightfield, minimum thickness included, or the ground
  // would sit off its drawn height. With sizes 100 by 60 and heights 2 to 10 at scale 1 the offset
  // is (50, 6, 30).
  auto [lo, hi] = std::minmax_element(terrainData->heights.begin(), terrainData->heights.end());
  float minH = *lo * scale.y, maxH = std::max(*hi * scale.y, minH + 1e-3f);
  return {terrainData->sizeX * scale.x * 0.5f, (minH + maxH) * 0.5f, terrainData->sizeZ * scale.z * 0.5f};
}

void TerrainCollider::Describe(TypeBuilder<TerrainCollider>& t) { DescribeBase(t.type()); }

}  // namespace engine
