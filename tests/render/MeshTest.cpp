/*
 * Checks the built-in primitive meshes and the normal calculation without drawing anything. The
 * parameterized test takes each primitive's triangles, compares their winding with the stored
 * vertex normals, then measures the bounds. A hand-made triangle shows separately which way a
 * winding faces.
 */
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {

struct PrimitiveCase {
  PrimitiveType type;
  const char* name;
  Vector3 extents;
};

class Primitives : public ::testing::TestWithParam<PrimitiveCase> {};

// Every triangle must face out (clockwise seen from outside, so the renderer's back-face culling keeps
// it) and agree with its vertex normals; the size must match the usual primitive sizes.
TEST_P(Primitives, FaceOutwardsWithTheirNormalsAndHaveTheUsualSize) {
  auto mesh = GetPrimitive(GetParam().type);
  // These two stop the test on failure, because the loop reads indices in threes and looks up
  // normals by vertex index.
  ASSERT_EQ(mesh->triangles.size() % 3, 0u);
  ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
  int inward = 0, degenerate = 0;
  for (size_t i = 0; i < mesh->triangles.size(); i += 3) {
    uint32_t a = mesh->triangles[i], b = mesh->triangles[i + 1], c = mesh->triangles[i + 2];
    Vector3 face =
        Vector3::Cross(mesh->vertices[b] - mesh->vertices[a], mesh->vertices[c] - mesh->vertices[a]);
    // A triangle without area has no facing; its near-zero cross product would otherwise count as
    // inward below.
    if (face.Magnitude() < 1e-7f) {
      ++degenerate;
      continue;
    }
    // The sum stays unnormalized since only the sign of the dot product matters.
    Vector3 n = mesh->normals[a] + mesh->normals[b] + mesh->normals[c];
    if (Vector3::Dot(face, n) <= 0) ++inward;
  }
  EXPECT_EQ(inward, 0) << GetParam().name;
  // Strictly less, so a mesh that is empty or all slivers fails instead of passing with nothing
  // checked.
  EXPECT_LT(degenerate, static_cast<int>(mesh->triangles.size() / 3));
  Vector3 e = mesh->bounds().extents;
  EXPECT_NEAR(e.x, GetParam().extents.x, 1e-3f);
  EXPECT_NEAR(e.y, GetParam().extents.y, 1e-3f);
  EXPECT_NEAR(e.z, GetParam().extents.z, 1e-3f);
  // Extents alone would not notice a mesh shifted off its origin.
  EXPECT_NEAR(mesh->bounds().center.Magnitude(), 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(All, Primitives,
                         ::testing::Values(PrimitiveCase{PrimitiveType::Cube, "Cube", {0.5f, 0.5f, 0.5f}},
                                           PrimitiveCase{PrimitiveType::Sphere, "Sphere", {0.5f, 0.5f, 0.5f}},
                                           PrimitiveCase{
                                               PrimitiveType::Cylinder, "Cylinder", {0.5f, 1, 0.5f}},
                                           PrimitiveCase{PrimitiveType::Capsule, "Capsule", {0.5f, 1, 0.5f}},
                                           PrimitiveCase{PrimitiveType::Cone, "Cone", {0.5f, 0.5f, 0.5f}},
                                           PrimitiveCase{PrimitiveType::Plane, "Plane", {5, 0, 5}},
                                           PrimitiveCase{PrimitiveType::Quad, "Quad", {0.5f, 0.5f, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshNormals, RecalculatedNormalsFollowTheWinding) {
  Mesh m;
  // Edges (0 0 1) and (1 0 0) cross to (0 1 0), hence +Y.
  m.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  m.triangles = {0, 1, 2};
  m.RecalculateNormals();
  for (auto& n : m.normals) EXPECT_NEAR(n.y, 1.0f, 1e-6f);
  // The swapped order gives -Y, and only if the earlier normals are replaced, not added to.
  m.triangles = {0, 2, 1};
  m.RecalculateNormals();
  for (auto& n : m.normals) EXPECT_NEAR(n.y, -1.0f, 1e-6f);
}

}  // namespace
