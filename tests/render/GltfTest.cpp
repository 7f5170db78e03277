#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Gltf.h"
#include "tests/render/GltfWriter.h"

using namespace engine;
using namespace engine::test;

namespace {

// glTF's frame: right-handed, +Y up, +Z the model's front, +X the model's left.
struct Face {
  std::array<float, 3> n, u, v;  // u × v = n, so the corners below run counter-clockwise seen from outside
  std::array<float, 4> color;
};
const std::array<Face, 6> kCubeFaces = {{
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0, 1}},   // +X red
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1, 1}},  // -X cyan
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0, 1}},   // +Y green
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1, 1}},  // -Y magenta
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 1}},   // +Z (front) blue
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0, 1}},  // -Z (back) yellow
}};

struct CubeData {
  std::vector<float> positions, normals, colors;
  std::vector<uint32_t> indices;
};

// A cube of side 2 around the origin, four corners a face, each face its own colour.
CubeData Cube() {
  CubeData c;
  for (const Face& f : kCubeFaces) {
    uint32_t first = static_cast<uint32_t>(c.positions.size() / 3);
    for (auto [su, sv] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
      for (int k = 0; k < 3; ++k) {
        c.positions.push_back(f.n[k] + su * f.u[k] + sv * f.v[k]);
        c.normals.push_back(f.n[k]);
        c.colors.push_back(f.color[k]);
        if (k == 2) c.colors.push_back(1);
      }
    c.indices.insert(c.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }
  return c;
}

// The cube as one primitive: indexed or not, with or without its normals.
json CubePrimitive(GltfWriter& w, bool indexed, bool normals) {
  CubeData c = Cube();
  if (!indexed) {
    CubeData flat;
    for (uint32_t i : c.indices) {
      for (int k = 0; k < 3; ++k) {
        flat.positions.push_back(c.positions[i * 3 + k]);
        flat.normals.push_back(c.normals[i * 3 + k]);
      }
      for (int k = 0; k < 4; ++k) flat.colors.push_back(c.colors[i * 4 + k]);
    }
    c = flat;
  }
  json attributes = {{"POSITION", w.Floats(c.positions, 3)}, {"COLOR_0", w.Floats(c.colors, 4)}};
  if (normals) attributes["NORMAL"] = w.Floats(c.normals, 3);
  json p = {{"attributes", attributes}};
  if (indexed) p["indices"] = w.Indices(c.indices);
  return p;
}

std::shared_ptr<Mesh> Read(const GltfWriter& w, std::string* error, bool binary = false) {
  std::string bytes = binary ? w.Glb() : w.Gltf();
  return ReadGltfMesh(ContentRootPath() + (binary ? "/test.glb" : "/test.gltf"),
                      std::vector<unsigned char>(bytes.begin(), bytes.end()), error);
}

struct Agreement {
  int withNormals = 0, outward = 0, total = 0;
};

// How many triangles wind as our front faces do (Cross(b - a, c - a) out of the surface), judged by
// their stored normals and, for a closed convex mesh, by the direction away from its centre.
Agreement Winding(const Mesh& m) {
  Agreement a;
  Vector3 centre = m.bounds().center;
  for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
    uint32_t ia = m.triangles[i], ib = m.triangles[i + 1], ic = m.triangles[i + 2];
    Vector3 face = Vector3::Cross(m.vertices[ib] - m.vertices[ia], m.vertices[ic] - m.vertices[ia]);
    Vector3 n = m.normals[ia] + m.normals[ib] + m.normals[ic];
    Vector3 mid = (m.vertices[ia] + m.vertices[ib] + m.vertices[ic]) * (1.0f / 3);
    a.withNormals += Vector3::Dot(face, n) > 0;
    a.outward += Vector3::Dot(face, mid - centre) > 0;
    ++a.total;
  }
  return a;
}

struct CubeCase {
  const char* name;
  bool indexed, normals;
  json node;  // the transform of the cube's node
};

void PrintTo(const CubeCase& c, std::ostream* os) { *os << c.name; }

class CubeWinding : public ::testing::TestWithParam<CubeCase> {};

// Every triangle of a closed cube faces out and agrees with its normals, authored or computed, however
// its node turns or mirrors it.
TEST_P(CubeWinding, EveryTriangleFacesOutAndAgreesWithItsNormal) {
  TempContent content("gltf_winding");
  GltfWriter w;
  w.MeshOnNode(json::array({CubePrimitive(w, GetParam().indexed, GetParam().normals)}), GetParam().node);
  std::string error;
  auto mesh = Read(w, &error);
  ASSERT_NE(mesh, nullptr) << error;
  Agreement a = Winding(*mesh);
  std::printf("[ winding ] %s: %d of %d agree with their normals, %d of %d face out\n", GetParam().name,
              a.withNormals, a.total, a.outward, a.total);
  EXPECT_EQ(a.total, 12);
  EXPECT_EQ(a.withNormals, a.total);
  EXPECT_EQ(a.outward, a.total);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CubeWinding,
    ::testing::Values(CubeCase{"indexed", true, true, json::object()},
                      CubeCase{"unindexed", false, true, json::object()},
                      CubeCase{"computed_normals", true, false, json::object()},
                      CubeCase{"turned", true, true, {{"rotation", {0, 0.38268343, 0, 0.92387953}}}},
                      CubeCase{"mirrored", true, true, {{"scale", {-1, 1, 1}}}},
                      CubeCase{"mirrored_twice", true, true, {{"scale", {-1, -2, 1}}}},
                      CubeCase{"mirrored_computed_normals", true, false, {{"scale", {1, 1, -3}}}},
                      CubeCase{"mirrored_by_matrix",
                               false,
                               true,
                               {{"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
