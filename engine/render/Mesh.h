#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
};

// A run of a mesh's triangles drawn with one surface (a glTF material).
struct MeshPart {
  uint32_t firstIndex = 0;  // into Mesh::triangles, a multiple of 3
  uint32_t indexCount = 0;
  Surface surface;
};

// Triangles with per-vertex normals, texture coordinates and optional colours. Front faces wind
// clockwise seen from outside (left-handed), so Cross(b - a, c - a) points out of the surface.
// Without parts the whole mesh draws with its renderer's material alone; with parts (a mesh file's
// materials), each part draws its own run of triangles and they cover them all.
// Uploaded to the GPU lazily, again whenever it changed or the context was replaced.
class Mesh {
 public:
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<Color> colors;  // empty: white
  std::vector<uint32_t> triangles;
  std::vector<MeshPart> parts;

  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  void RecalculateNormals();
  void RecalculateBounds();
  // Call after editing the arrays.
  void MarkChanged() {
    changed_ = true;
    RecalculateBounds();
  }
  const Bounds& bounds() const { return bounds_; }

  // Binds the vertex array, uploading first when needed; returns the index count.
  int Bind() const;

 private:
  Bounds bounds_;
  mutable unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  mutable uint64_t generation_ = 0;
  mutable bool changed_ = true;
};

enum class PrimitiveType { Cube, Sphere, Cylinder, Capsule, Cone, Plane, Quad };

// Shared procedural meshes, sized like the usual engine primitives: a unit cube, a sphere of diameter 1,
// a cylinder and capsule of height 2 and diameter 1, a cone of height 1 and base diameter 1 (base at
// y = -0.5), a 10 × 10 plane facing up, a 1 × 1 quad facing -Z (towards a default camera).
std::shared_ptr<Mesh> GetPrimitive(PrimitiveType type);
std::shared_ptr<Mesh> MakeBox(Vector3 size);
std::shared_ptr<Mesh> MakeSphere(float radius, int slices, int stacks);
std::shared_ptr<Mesh> MakeCylinder(float radius, float height, int slices);
std::shared_ptr<Mesh> MakeCapsule(float radius, float height, int slices, int stacks);
std::shared_ptr<Mesh> MakeCone(float radius, float height, int slices);
std::shared_ptr<Mesh> MakePlane(float size, int cells);

}  // namespace engine
