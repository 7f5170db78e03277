#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/render/Gltf.h"
#include "engine/render/Light.h"
#include "tests/render/GlFixture.h"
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
  EXPECT_EQ(a.total, 12);
  EXPECT_EQ(a.withNormals, a.total) << "triangles agreeing with their normals";
  EXPECT_EQ(a.outward, a.total) << "triangles facing out";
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

// A small triangle with its corner at `p` and a normal, so the loader keeps its vertex order.
json MarkerPrimitive(GltfWriter& w, std::array<float, 3> p, int material = -1) {
  json prim = {
      {"attributes",
       {{"POSITION", w.Floats({p[0], p[1], p[2], p[0] + 0.1f, p[1], p[2], p[0], p[1] + 0.1f, p[2]}, 3)},
        {"NORMAL", w.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3)}}}};
  if (material >= 0) prim["material"] = material;
  return prim;
}

// Where each triangle's first glTF vertex landed (the corner the winding keeps first).
std::vector<Vector3> Corners(const Mesh& m) {
  std::vector<Vector3> out;
  for (size_t i = 0; i < m.triangles.size(); i += 3) out.push_back(m.vertices[m.triangles[i]]);
  return out;
}

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
  if ((actual - expected).Magnitude() <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

struct Placed {
  const char* name;
  std::vector<json> nodes;  // node 0 is the scene's root; the last node holds the mesh
  Vector3 expected;         // where glTF's (0, 0, 1) lands in our frame
};

void PrintTo(const Placed& c, std::ostream* os) { *os << c.name; }

class NodeTransforms : public ::testing::TestWithParam<Placed> {};

// glTF's front (+Z) stays our forward and its left (+X) becomes our left (-X); translation, rotation,
// scale and matrices compose from the root down.
TEST_P(NodeTransforms, PlaceTheMeshInOurFrame) {
  TempContent content("gltf_nodes");
  GltfWriter w;
  int mesh = w.Add("meshes", {{"primitives", json::array({MarkerPrimitive(w, {0, 0, 1})})}});
  std::vector<json> nodes = GetParam().nodes;
  nodes.back()["mesh"] = mesh;
  w.doc["nodes"] = nodes;
  w.doc["scenes"] = {{{"nodes", {0}}}};
  std::string error;
  auto m = Read(w, &error);
  ASSERT_NE(m, nullptr) << error;
  ASSERT_EQ(Corners(*m).size(), 1u);
  EXPECT_TRUE(Near(Corners(*m)[0], GetParam().expected));
}

const float kHalf = 0.70710678f;
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransforms,
    ::testing::Values(
        Placed{"none", {json::object()}, {0, 0, 1}},
        Placed{"translation", {{{"translation", {1, 2, 3}}}}, {-1, 2, 4}},
        // A quarter turn about +Y in glTF's right-handed frame takes the front (+Z) to the left (+X).
        Placed{"rotation", {{{"rotation", {0, kHalf, 0, kHalf}}}}, {-1, 0, 0}},
        Placed{"scale", {{{"scale", {2, 3, 4}}}}, {0, 0, 4}},
        Placed{"matrix", {{{"matrix", {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 6, 7, 1}}}}, {-6, 6, 7}},
        // T × R × S, parent before child: (0 0 1) scaled to (0 0 2), turned to (2 0 0), moved to (3 0 0).
        Placed{"hierarchy",
               {{{"translation", {1, 0, 0}}, {"children", {1}}},
                {{"rotation", {0, kHalf, 0, kHalf}}, {"children", {2}}},
                {{"scale", {2, 2, 2}}}},
               {-3, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SceneCase {
  const char* name;
  json scenes;            // null: none
  json scene;             // null: not named
  std::vector<float> xs;  // glTF x of each node drawn, in order
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class DefaultScene : public ::testing::TestWithParam<SceneCase> {};

// Nodes 0 (x 1) and 1 (x 2), node 1 with the child 2 (x 2 + 3); one mesh on all three.
TEST_P(DefaultScene, DrawsTheNodesOfTheSceneItPicks) {
  TempContent content("gltf_scenes");
  GltfWriter w;
  int mesh = w.Add("meshes", {{"primitives", json::array({MarkerPrimitive(w, {0, 0, 0})})}});
  w.doc["nodes"] = {{{"mesh", mesh}, {"translation", {1, 0, 0}}},
                    {{"mesh", mesh}, {"translation", {2, 0, 0}}, {"children", {2}}},
                    {{"mesh", mesh}, {"translation", {3, 0, 0}}}};
  if (!GetParam().scenes.is_null()) w.doc["scenes"] = GetParam().scenes;
  if (!GetParam().scene.is_null()) w.doc["scene"] = GetParam().scene;
  std::string error;
  auto m = Read(w, &error);
  ASSERT_NE(m, nullptr) << error;
  std::vector<float> xs;
  for (Vector3 c : Corners(*m)) xs.push_back(-c.x);
  EXPECT_EQ(xs, GetParam().xs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultScene,
    ::testing::Values(SceneCase{"named", {{{"nodes", {0}}}, {{"nodes", {1}}}}, 1, {2, 5}},
                      SceneCase{"first_when_unnamed", {{{"nodes", {0}}}, {{"nodes", {1}}}}, nullptr, {1}},
                      SceneCase{"two_roots", {{{"nodes", {0, 1}}}}, 0, {1, 2, 5}},
                      // Without scenes only the nodes that are nobody's child are roots: node 2 comes once.
                      SceneCase{"no_scenes", nullptr, nullptr, {1, 2, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// Positions and normals interleaved in one view, and every integer form an attribute may take: read
// with the view's stride and normalised only where the accessor says so.
TEST(GltfAccessors, InterleavedAndIntegerAttributesReadTheirValues) {
  TempContent content("gltf_accessors");
  GltfWriter w;
  std::string interleaved = Bytes({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                   0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f});
  int view = w.View(interleaved, 24);
  int positions = w.Accessor(view, kFloat, 3, "VEC3", {{"min", {0, 0, 0}}, {"max", {1, 1, 0}}});
  int normals = w.Accessor(view, kFloat, 3, "VEC3", {{"byteOffset", 12}});
  // Quantized: positions in whole SHORT units, normals as normalized BYTEs, uvs as plain UNSIGNED_BYTEs,
  // colours as normalized UNSIGNED_SHORT.
  int qPositions = w.Accessor(w.View(Bytes<int16_t>({0, 0, 0, 0, 0, 3, 0, 0, 0, 0, -2, 0}), 8), kShort, 3,
                              "VEC3", {{"min", {0, 0, -2}}, {"max", {0, 3, 0}}});
  int qNormals = w.Accessor(w.View(Bytes<int8_t>({127, 0, 0, 0, 0, -127, 0, 0, 0, 0, -128, 0}), 4), kByte, 3,
                            "VEC3", {{"normalized", true}});
  int qUvs = w.Accessor(w.View(Bytes<uint8_t>({0, 0, 2, 0, 0, 4})), kUByte, 3, "VEC2");
  int qColours = w.Accessor(w.View(Bytes<uint16_t>({65535, 0, 0, 0, 65535, 0, 0, 0, 65535})), kUShort, 3,
                            "VEC3", {{"normalized", true}});
  w.MeshOnNode(json::array(
      {{{"attributes", {{"POSITION", positions}, {"NORMAL", normals}}}},
       {{"attributes",
         {{"POSITION", qPositions}, {"NORMAL", qNormals}, {"TEXCOORD_0", qUvs}, {"COLOR_0", qColours}}}}}));
  std::string error;
  auto m = Read(w, &error);
  ASSERT_NE(m, nullptr) << error;
  ASSERT_EQ(m->vertices.size(), 6u);
  EXPECT_EQ(m->vertices[1], Vector3(-1, 0, 0));
  EXPECT_EQ(m->vertices[2], Vector3(0, 1, 0));
  EXPECT_EQ(m->normals[0], Vector3(0, 0, 1));
  EXPECT_EQ(m->vertices[4], Vector3(0, 3, 0));
  EXPECT_EQ(m->vertices[5], Vector3(0, 0, -2));
  EXPECT_TRUE(Near(m->normals[3], {-1, 0, 0}));
  EXPECT_TRUE(Near(m->normals[4], {0, -1, 0}));
  EXPECT_TRUE(Near(m->normals[5], {0, 0, -1}));  // -128 clamps to -1
  EXPECT_EQ(m->uv[4], Vector2(2, 1));            // v flipped: glTF's v runs down the image
  EXPECT_EQ(m->uv[5], Vector2(0, -3));
  EXPECT_EQ(m->colors[3], Color(1, 0, 0, 1));
  EXPECT_EQ(m->colors[4], Color(0, 1, 0, 1));
  EXPECT_EQ(m->colors[0], Color::white());  // the primitive without colours
}

struct Refused {
  const char* name;
  std::function<void(GltfWriter&)> make;
  const char* says;
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class RefusedFiles : public ::testing::TestWithParam<Refused> {};

// Each file is refused whole with a reason naming the place, before anything outside its buffers is
// read (the sanitizer build sees to that).
TEST_P(RefusedFiles, AreRefusedNamingThePlace) {
  TempContent content("gltf_refused");
  GltfWriter w;
  GetParam().make(w);
  std::string error;
  EXPECT_EQ(Read(w, &error), nullptr);
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// Three positions at y = 0 in a view of their own; a sparse accessor over them (or over none) puts
// `values` at `indices`.
json SparsePositions(GltfWriter& w, bool withView, const std::vector<uint32_t>& indices,
                     const std::vector<float>& values, int indexType = kUShort, json tweak = json::object()) {
  std::string ix;
  for (uint32_t i : indices) ix += indexType == kUByte ? Bytes({uint8_t(i)}) : Bytes({uint16_t(i)});
  json sparse = {{"count", indices.size()},
                 {"indices", {{"bufferView", w.View(ix)}, {"componentType", indexType}}},
                 {"values", {{"bufferView", w.View(Bytes(values))}}}};
  for (auto& [key, value] : tweak.items()) {
    if (value.is_object())
      sparse[key].update(value);
    else
      sparse[key] = value;
  }
  int view = w.View(Bytes({0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}));
  json extra = {{"sparse", sparse}, {"min", {0, 0, 0}}, {"max", {1, 1, 1}}};
  if (!withView) extra["bufferView"] = nullptr;
  return w.Accessor(view, kFloat, 3, "VEC3", extra);
}

// The sparse values replace the elements they name; without a view the rest are zeros.
TEST(GltfAccessors, SparseAccessorsReplaceTheElementsTheyName) {
  TempContent content("gltf_sparse");
  struct Case {
    bool withView;
    int indexType;
    std::vector<float> values;
    Vector3 expected[3];
  };
  // The base is (0 0 0), (1 0 0), (0 0 1); the values raise the last two (a sparse element is whole).
  for (const Case& c : {Case{true, kUShort, {1, 5, 0, 0, 6, 1}, {{0, 0, 0}, {-1, 5, 0}, {0, 6, 1}}},
                        Case{false, kUByte, {0, 5, 0, 0, 6, 0}, {{0, 0, 0}, {0, 5, 0}, {0, 6, 0}}}}) {
    SCOPED_TRACE(c.withView ? "over a view" : "over zeros");
    GltfWriter w;
    json pos = SparsePositions(w, c.withView, {1, 2}, c.values, c.indexType);
    w.MeshOnNode(json::array(
        {{{"attributes", {{"POSITION", pos}, {"NORMAL", w.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3)}}}}}));
    std::string error;
    auto m = Read(w, &error);
    ASSERT_NE(m, nullptr) << error;
    ASSERT_EQ(m->vertices.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m->vertices[i], c.expected[i]) << "vertex " << i;
  }
}

json OnePrimitive(GltfWriter& w, json pos) {
  w.MeshOnNode(json::array({{{"attributes", {{"POSITION", pos}}}}}));
  return pos;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFiles,
    ::testing::Values(
        Refused{"sparse_index_past_count",
                [](GltfWriter& w) {
                  OnePrimitive(w, SparsePositions(w, true, {1, 3}, std::vector<float>(6)));
                },
                "accessors[0]): sparse index 1 is 3, past the 3 elements"},
        Refused{"sparse_indices_not_increasing",
                [](GltfWriter& w) {
                  OnePrimitive(w, SparsePositions(w, false, {2, 1}, std::vector<float>(6)));
                },
                "sparse index 1 is 1, not above the one before"},
        Refused{"sparse_count_above_accessor",
                [](GltfWriter& w) {
                  OnePrimitive(
                      w, SparsePositions(w, true, {0, 1}, std::vector<float>(6), kUShort, {{"count", 4}}));
                },
                "sparse count 4 is outside 1..3"},
        Refused{"sparse_values_past_view",
                [](GltfWriter& w) {
                  OnePrimitive(w, SparsePositions(w, true, {0, 1}, std::vector<float>(3)));
                },
                "sparse.values: 24 bytes from offset 0 run past buffer view"},
        Refused{"sparse_indices_offset_past_view",
                [](GltfWriter& w) {
                  OnePrimitive(w, SparsePositions(w, true, {0, 1}, std::vector<float>(6), kUShort,
                                                  {{"indices", {{"byteOffset", 2}}}}));
                },
                "sparse.indices: 4 bytes from offset 2 run past buffer view"},
        Refused{"sparse_negative_offset",
                [](GltfWriter& w) {
                  OnePrimitive(w, SparsePositions(w, true, {0, 1}, std::vector<float>(6), kUShort,
                                                  {{"values", {{"byteOffset", -8}}}}));
                },
                "from offset -8 run past"},
        Refused{"sparse_float_indices",
                [](GltfWriter& w) {
                  OnePrimitive(w, SparsePositions(w, true, {0, 1}, std::vector<float>(6), kUShort,
                                                  {{"indices", {{"componentType", kFloat}}}}));
                },
                "sparse indices of SCALAR of FLOAT are not"},
        Refused{"sparse_view_missing",
                [](GltfWriter& w) {
                  OnePrimitive(w, SparsePositions(w, true, {0, 1}, std::vector<float>(6), kUShort,
                                                  {{"values", {{"bufferView", 40}}}}));
                },
                "accessors[0].sparse.values.bufferView: buffer view 40 does not exist"},
        // A few bytes asking for a hundred million zeros.
        Refused{"viewless_count_too_large",
                [](GltfWriter& w) {
                  OnePrimitive(w, w.Accessor(0, kFloat, 100000000, "VEC3", {{"bufferView", nullptr}}));
                },
                "100000000 elements, more than the 4194304 a mesh may hold"},
        Refused{"unnormalized_byte_colours",
                [](GltfWriter& w) {
                  int pos = w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3);
                  int col = w.Accessor(w.View(std::string(12, '\xff')), kUByte, 3, "VEC4");
                  w.MeshOnNode(json::array({{{"attributes", {{"POSITION", pos}, {"COLOR_0", col}}}}}));
                },
                "VEC4 of UNSIGNED_BYTE does not fit colours"},
        Refused{"unnormalized_short_normals",
                [](GltfWriter& w) {
                  int pos = w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3);
                  int n = w.Accessor(w.View(std::string(18, '\0')), kShort, 3, "VEC3");
                  w.MeshOnNode(json::array({{{"attributes", {{"POSITION", pos}, {"NORMAL", n}}}}}));
                },
                "VEC3 of SHORT does not fit normals"},
        Refused{"unknown_mode",
                [](GltfWriter& w) {
                  w.MeshOnNode(
                      json::array({{{"attributes", {{"POSITION", w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3)}}},
                                    {"mode", 9}}}));
                },
                "meshes[0].primitives[0]: mode 9 is not a glTF primitive mode"},
        Refused{"required_extension",
                [](GltfWriter& w) {
                  OnePrimitive(w, w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3));
                  w.doc["extensionsUsed"] = json::array({"KHR_draco_mesh_compression"});
                  w.doc["extensionsRequired"] = json::array({"KHR_draco_mesh_compression"});
                },
                "\"KHR_draco_mesh_compression\" is not an extension this loader reads"},
        Refused{"alpha_mode",
                [](GltfWriter& w) {
                  w.MeshOnNode(json::array({MarkerPrimitive(w, {0, 0, 0}, 0)}));
                  w.Add("materials", {{"alphaMode", "CUTOUT"}});
                },
                "materials[0].alphaMode: \"CUTOUT\" is not OPAQUE, MASK or BLEND"},
        Refused{"colour_factor",
                [](GltfWriter& w) {
                  w.MeshOnNode(json::array({MarkerPrimitive(w, {0, 0, 0}, 0)}));
                  w.Add("materials", {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 2, 1, 1}}}}});
                },
                "materials[0].baseColorFactor: 2 is outside 0..1"},
        Refused{"only_lines",
                [](GltfWriter& w) {
                  w.MeshOnNode(json::array(
                      {{{"attributes", {{"POSITION", w.Floats({0, 0, 0, 1, 0, 0}, 3)}}}, {"mode", 1}}}));
                },
                "holds no triangles: skipped 1 primitives of points or lines"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every triangle mode a mesh can draw, over a flat fan of points facing glTF's front: triangles, a
// strip and a fan unrolled (keeping the first triangle's orientation), points and lines left out.
TEST(GltfModes, StripsAndFansAreUnrolledAndLinesLeftOutWithOneWarning) {
  TempContent content("gltf_modes");
  GltfWriter w;
  // Six points up a ladder facing +Z: (0 1 2) and the strip's (1 3 2) turn counter-clockwise.
  std::vector<float> zigzag;
  for (int i = 0; i < 6; ++i) zigzag.insert(zigzag.end(), {float(i % 2), float(i / 2), 0});
  // Five points around (0 0 0), counter-clockwise seen from +Z, as a fan.
  std::vector<float> round = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 1, 0};
  int strip = w.Floats(zigzag, 3), fan = w.Floats(round, 3);
  auto prim = [](int pos, int mode) { return json{{"attributes", {{"POSITION", pos}}}, {"mode", mode}}; };
  json listed = prim(strip, 4);
  listed["indices"] = w.Indices({0, 1, 2, 1, 3, 2});
  json primitives = json::array(
      {listed, prim(strip, 5), prim(fan, 6), prim(strip, 0), prim(strip, 1), prim(strip, 2), prim(strip, 3)});
  // Two strips joined through repeated vertices: the four triangles of the joint cover nothing and are
  // dropped.
  primitives.push_back({{"attributes", {{"POSITION", strip}}},
                        {"indices", w.Indices({0, 1, 2, 3, 3, 2, 2, 3, 4, 5})},
                        {"mode", 5}});
  w.MeshOnNode(primitives);
  std::string path = content.Write("modes.gltf", w.Gltf());
  LogCapture log;
  std::shared_ptr<Mesh> m = LoadGltfMesh(path);
  ASSERT_NE(m, nullptr);
  // 2 listed triangles, 4 of the strip, 3 of the fan, 8 - 4 of the joined strips.
  EXPECT_EQ(m->triangles.size() / 3, 2u + 4 + 3 + 4);
  for (size_t i = 0; i < m->triangles.size(); i += 3) {
    const auto& v = m->vertices;
    Vector3 face = Vector3::Cross(v[m->triangles[i + 1]] - v[m->triangles[i]],
                                  v[m->triangles[i + 2]] - v[m->triangles[i]]);
    EXPECT_GT(face.z, 0) << "triangle " << i / 3 << " turns away from the front";
  }
  ASSERT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("modes.gltf: skipped 4 primitives of points or lines"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // Once per file: a second load of the same file says nothing more.
  m.reset();
  log.Clear();
  EXPECT_NE(LoadGltfMesh(path), nullptr);
  EXPECT_EQ(log.Lines().size(), 0u);
}

// Warnings of the parser reach the log too, naming the file.
TEST(GltfModes, ParserWarningsAreLoggedWithTheFileName) {
  TempContent content("gltf_warnings");
  GltfWriter w;
  w.MeshOnNode(json::array({MarkerPrimitive(w, {0, 0, 0})}));
  // An image nothing draws, whose file is missing: tinygltf warns and goes on.
  w.Add("images", {{"uri", "missing.png"}});
  std::string path = content.Write("warns.gltf", w.Gltf());
  LogCapture log;
  EXPECT_NE(LoadGltfMesh(path), nullptr);
  EXPECT_TRUE(log.Contains("warns.gltf: Failed to load external 'uri' for image[0]"));
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.level, LogLevel::Warning);
    EXPECT_NE(line.text.find("warns.gltf: "), std::string::npos) << line.text;
  }
}

// Normals each primitive brings are kept; a primitive without them gets flat ones of its own, and no
// other primitive's normals change.
TEST(GltfNormals, OnlyAPrimitiveWithoutNormalsGetsComputedOnes) {
  TempContent content("gltf_normals");
  GltfWriter w;
  // Authored normals tilted off the face on purpose: a recomputation would straighten them.
  json authored = MarkerPrimitive(w, {0, 0, 0});
  authored["attributes"]["NORMAL"] = w.Floats({0, 0.6f, 0.8f, 0, 0.6f, 0.8f, 0, 0.6f, 0.8f}, 3);
  json bare = {{"attributes", {{"POSITION", w.Floats({0, 0, 0, 0, 0, 1, 1, 0, 0}, 3)}}}};  // faces +Y
  w.MeshOnNode(json::array({authored, bare, authored}));
  std::string error;
  auto m = Read(w, &error);
  ASSERT_NE(m, nullptr) << error;
  ASSERT_EQ(m->normals.size(), 9u);
  for (size_t i : {0, 1, 2, 6, 7, 8}) EXPECT_TRUE(Near(m->normals[i], {0, 0.6f, 0.8f})) << "vertex " << i;
  for (size_t i : {3, 4, 5}) EXPECT_TRUE(Near(m->normals[i], {0, 1, 0})) << "vertex " << i;
}

// Under a squashing scale a normal moves by the inverse transpose: it tilts towards the squashed axis
// instead of away from it, and stays square to its face.
TEST(GltfNormals, NormalsFollowTheInverseTranspose) {
  TempContent content("gltf_inverse_transpose");
  GltfWriter w;
  // A face through (1 0 0), (0 0 1) and (1 1 0) with its true normal (1 0 1) / √2.
  float k = 0.70710678f;
  json prim = {{"attributes",
                {{"POSITION", w.Floats({1, 0, 0, 0, 0, 1, 1, 1, 0}, 3)},
                 {"NORMAL", w.Floats({k, 0, k, k, 0, k, k, 0, k}, 3)}}}};
  w.MeshOnNode(json::array({prim}), {{"scale", {4, 1, 1}}});
  std::string error;
  auto m = Read(w, &error);
  ASSERT_NE(m, nullptr) << error;
  // glTF (1/4, 0, 1) normalised, then X mirrored.
  Vector3 expected = Vector3(-0.25f, 0, 1).Normalized();
  EXPECT_TRUE(Near(m->normals[0], expected));
  Vector3 edge = m->vertices[1] - m->vertices[0];
  EXPECT_NEAR(Vector3::Dot(edge, m->normals[0]), 0, 1e-5f);
}

// A PNG of `w` × `h` RGBA pixels, top row first.
std::string Png(int w, int h, const std::vector<uint8_t>& rgba) {
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
      },
      &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// 2 × 2: red top left, green top right, blue bottom left, white bottom right.
const std::vector<uint8_t> kQuadrants = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// Each material becomes one part holding the triangles of every primitive that uses it, with its
// colour, alpha mode, cutoff and sides.
TEST(GltfMaterials, EachMaterialIsOnePartWithItsSurface) {
  TempContent content("gltf_materials");
  GltfWriter w;
  w.MeshOnNode(json::array({MarkerPrimitive(w, {0, 0, 0}, 0), MarkerPrimitive(w, {1, 0, 0}, 1),
                            MarkerPrimitive(w, {2, 0, 0}, 0), MarkerPrimitive(w, {3, 0, 0})}));
  w.Add("materials", {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 0.25, 0.75}}}},
                      {"alphaMode", "MASK"},
                      {"alphaCutoff", 0.3},
                      {"doubleSided", true}});
  w.Add("materials", {{"alphaMode", "BLEND"}});
  std::string error;
  auto m = Read(w, &error);
  ASSERT_NE(m, nullptr) << error;
  ASSERT_EQ(m->parts.size(), 3u);
  struct Expect {
    uint32_t first, count;
    std::vector<float> xs;  // glTF x of the marker triangles in the part
    Color color;
    AlphaMode mode;
    float cutoff;
    bool doubleSided;
  };
  const Expect expected[3] = {{0, 6, {0, 2}, {1, 0.5f, 0.25f, 0.75f}, AlphaMode::Mask, 0.3f, true},
                              {6, 3, {1}, Color::white(), AlphaMode::Blend, 0.5f, false},
                              {9, 3, {3}, Color::white(), AlphaMode::Opaque, 0.5f, false}};
  std::vector<Vector3> corners = Corners(*m);
  for (size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE("part " + std::to_string(p));
    const MeshPart& part = m->parts[p];
    EXPECT_EQ(part.firstIndex, expected[p].first);
    EXPECT_EQ(part.indexCount, expected[p].count);
    for (uint32_t t = 0; t < part.indexCount / 3; ++t)
      EXPECT_FLOAT_EQ(-corners[part.firstIndex / 3 + t].x, expected[p].xs[t]);
    EXPECT_EQ(part.surface.baseColor, expected[p].color);
    EXPECT_EQ(part.surface.alphaMode, expected[p].mode);
    EXPECT_FLOAT_EQ(part.surface.alphaCutoff, expected[p].cutoff);
    EXPECT_EQ(part.surface.doubleSided, expected[p].doubleSided);
    EXPECT_EQ(part.surface.baseColorTexture, nullptr);
  }
  EXPECT_TRUE(m->colors.empty());  // no primitive has colours of its own
}

struct TextureCase {
  const char* name;
  bool binary;
  // Adds the image the texture shows and returns its index.
  std::function<int(GltfWriter&, const TempContent&)> image;
};

void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.name; }

class BaseColorTextures : public ::testing::TestWithParam<TextureCase> {};

// The texture reaches the part decoded, rows bottom first as GL reads them, once for every material
// that shows it; its sampler says how it wraps and filters, and the uv set is the one it names.
TEST_P(BaseColorTextures, AreDecodedFromWhereverTheFileKeepsThem) {
  TempContent content("gltf_textures");
  GltfWriter w;
  int image = GetParam().image(w, content);
  w.Add("samplers", {{"magFilter", 9728}, {"wrapS", 33071}, {"wrapT", 33071}});
  w.Add("textures", {{"source", image}, {"sampler", 0}});
  w.Add("materials", {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}, {"texCoord", 1}}}}}});
  w.Add("materials", {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}, {"texCoord", 1}}}}},
                      {"doubleSided", true}});
  json a = MarkerPrimitive(w, {0, 0, 0}, 0), b = MarkerPrimitive(w, {1, 0, 0}, 1);
  a["attributes"]["TEXCOORD_0"] = w.Floats({9, 9, 9, 9, 9, 9}, 2);
  a["attributes"]["TEXCOORD_1"] = w.Floats({0, 0, 1, 0, 0, 1}, 2);
  b["attributes"]["TEXCOORD_1"] = a["attributes"]["TEXCOORD_1"];
  w.MeshOnNode(json::array({a, b}));
  std::string bytes = GetParam().binary ? w.Glb() : w.Gltf();
  std::string error;
  auto m = ReadGltfMesh(content.Write(GetParam().binary ? "tex.glb" : "tex.gltf", bytes),
                        std::vector<unsigned char>(bytes.begin(), bytes.end()), &error);
  ASSERT_NE(m, nullptr) << error;
  ASSERT_EQ(m->parts.size(), 2u);
  std::shared_ptr<Texture2D> t = m->parts[0].surface.baseColorTexture;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(m->parts[1].surface.baseColorTexture, t);
  ASSERT_EQ(t->width(), 2);
  ASSERT_EQ(t->height(), 2);
  auto pixel = [&](int x, int y) {  // y counted from the bottom
    const uint8_t* p = &t->pixels()[size_t(y * 2 + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(pixel(0, 1), (std::array<int, 3>{255, 0, 0}));  // the image's top left
  EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{0, 0, 255}));  // its bottom left
  EXPECT_FALSE(t->repeat);
  EXPECT_FALSE(t->smooth);
  EXPECT_EQ(m->uv[1], Vector2(1, 1));  // TEXCOORD_1's (1 0), v flipped
}

INSTANTIATE_TEST_SUITE_P(
    Sources, BaseColorTextures,
    ::testing::Values(
        TextureCase{
            "data_uri", false,
            [](GltfWriter& w, const TempContent&) {
              return w.Add("images", {{"uri", "data:image/png;base64," + Base64(Png(2, 2, kQuadrants))}});
            }},
        TextureCase{"buffer_view_in_glb", true,
                    [](GltfWriter& w, const TempContent&) {
                      return w.Add("images", {{"bufferView", w.View(Png(2, 2, kQuadrants))},
                                              {"mimeType", "image/png"}});
                    }},
        TextureCase{"file_beside", false,
                    [](GltfWriter& w, const TempContent& c) {
                      c.Write("textures/quadrants.png", Png(2, 2, kQuadrants));
                      return w.Add("images", {{"uri", "textures/quadrants.png"}});
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// An image a material shows must decode; one nothing shows is not even looked at.
TEST(GltfMaterials, AnImageThatCannotBeDecodedRefusesTheFileOnlyWhenShown) {
  TempContent content("gltf_bad_image");
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "unused");
    GltfWriter w;
    w.Add("images", {{"uri", "data:image/png;base64," + Base64("not a picture at all")}});
    w.Add("textures", {{"source", 0}});
    w.Add("materials", {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    w.MeshOnNode(json::array({MarkerPrimitive(w, {0, 0, 0}, shown ? 0 : -1)}));
    std::string error;
    auto m = Read(w, &error);
    if (shown) {
      EXPECT_EQ(m, nullptr);
      EXPECT_NE(error.find("images[0]: not an image that can be read"), std::string::npos) << error;
    } else {
      EXPECT_NE(m, nullptr) << error;
    }
  }
}

// A 2 × 2 quad facing glTF's front (+Z) centred on (x 0 0), its uvs showing an image upright to a
// viewer in front: the image's top left at the viewer's top left, glTF's (-1 1 0).
json QuadPrimitive(GltfWriter& w, int material, float x = 0) {
  json p = {{"attributes",
             {{"POSITION", w.Floats({x - 1, -1, 0, x + 1, -1, 0, x + 1, 1, 0, x - 1, 1, 0}, 3)},
              {"NORMAL", w.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, 3)},
              {"TEXCOORD_0", w.Floats({0, 1, 1, 1, 1, 0, 0, 0}, 2)}}},
            {"indices", w.Indices({0, 1, 2, 0, 2, 3})}};
  if (material >= 0) p["material"] = material;
  return p;
}

// A texture of `pixels` (top row first) shown without filtering, as material 0's base colour.
void NearestTexture(GltfWriter& w, int width, int height, const std::vector<uint8_t>& pixels, json material) {
  w.Add("images", {{"uri", "data:image/png;base64," + Base64(Png(width, height, pixels))}});
  w.Add("samplers", {{"magFilter", 9728}, {"minFilter", 9728}});
  w.Add("textures", {{"source", 0}, {"sampler", 0}});
  material["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
  w.Add("materials", material);
}

class GltfPicture : public GlTest {
 protected:
  MeshRenderer* Show(const GltfWriter& w, Vector3 position, ShaderKind shader = ShaderKind::Unlit) {
    std::string error;
    std::shared_ptr<Mesh> mesh = Read(w, &error);
    EXPECT_NE(mesh, nullptr) << error;
    GameObject* o = GameObject::Create("glTF");
    o->transform()->SetPosition(position);
    o->AddComponent<MeshFilter>()->mesh = mesh;
    MeshRenderer* r = o->AddComponent<MeshRenderer>();
    r->shader = shader;
    return r;
  }
  // Offset from the centre of the frame, in pixels.
  Rgba Off(int dx, int dy) const { return At(kWidth / 2 + dx, kHeight / 2 + dy); }
  TempContent content_{"gltf_picture"};
};

struct View {
  const char* name;
  Vector3 eye, forward, up;
  Color face;  // the colour of the cube's face the camera looks at
};

void PrintTo(const View& c, std::ostream* os) { *os << c.name; }

class CubeViews : public GltfPicture, public ::testing::WithParamInterface<View> {};

// Seen from each side the lit cube shows that side's own face, lit from the camera: the front from the
// front, the model's right on our right, not the far walls from inside.
TEST_P(CubeViews, ShowTheNearFaceLit) {
  GltfWriter w;
  w.MeshOnNode(json::array({CubePrimitive(w, true, true)}));
  Show(w, Vector3::zero(), ShaderKind::Standard);
  RenderSettings::ambientLight = {0.2f, 0.2f, 0.2f, 1};
  Camera* camera = MakeCamera();
  Quaternion look = Quaternion::LookRotation(GetParam().forward, GetParam().up);
  camera->transform()->SetPosition(GetParam().eye);
  camera->transform()->SetRotation(look);
  Light* sun = GameObject::Create("Sun")->AddComponent<Light>();
  sun->color = Color::white();
  sun->intensity = 0.8f;
  sun->transform()->SetRotation(look);
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), GetParam().face));
}

INSTANTIATE_TEST_SUITE_P(Sides, CubeViews,
                         ::testing::Values(View{"front", {0, 0, 6}, {0, 0, -1}, {0, 1, 0}, Color(0, 0, 1)},
                                           View{"back", {0, 0, -6}, {0, 0, 1}, {0, 1, 0}, Color(1, 1, 0)},
                                           View{"top", {0, 6, 0}, {0, -1, 0}, {0, 0, 1}, Color(0, 1, 0)},
                                           View{"bottom", {0, -6, 0}, {0, 1, 0}, {0, 0, 1}, Color(1, 0, 1)},
                                           // The model's right is glTF's -X face.
                                           View{"right", {6, 0, 0}, {-1, 0, 0}, {0, 1, 0}, Color(0, 1, 1)},
                                           View{"left", {-6, 0, 0}, {1, 0, 0}, {0, 1, 0}, Color(1, 0, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The image reads upright and unmirrored from in front of the model.
TEST_F(GltfPicture, TextureShowsUprightFromTheFront) {
  GltfWriter w;
  NearestTexture(w, 2, 2, kQuadrants, json::object());
  w.MeshOnNode(json::array({QuadPrimitive(w, 0)}));
  Show(w, Vector3::zero());
  Camera* camera = MakeCamera();
  camera->transform()->SetPosition({0, 0, 3});
  camera->transform()->SetRotation(Quaternion::LookRotation({0, 0, -1}));
  Draw();
  EXPECT_TRUE(ColorNear(Off(-17, -17), Color::red()));
  EXPECT_TRUE(ColorNear(Off(17, -17), Color::green()));
  EXPECT_TRUE(ColorNear(Off(-17, 17), Color::blue()));
  EXPECT_TRUE(ColorNear(Off(17, 17), Color::white()));
  EXPECT_TRUE(ColorNear(At(2, 2), Color::black()));
}

// From behind, a one-sided quad is culled; a double-sided one shows, lit from the side seen.
TEST_F(GltfPicture, OnlyDoubleSidedMaterialsShowTheirBack) {
  for (bool doubleSided : {false, true}) {
    SCOPED_TRACE(doubleSided ? "double-sided" : "one-sided");
    GltfWriter w;
    w.Add("materials",
          {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 0, 1}}}}, {"doubleSided", doubleSided}});
    w.MeshOnNode(json::array({QuadPrimitive(w, 0)}));
    MeshRenderer* quad =
        Show(w, {0, 0, 3}, ShaderKind::Standard);  // its front faces +Z, away from the camera
    MakeCamera();
    RenderSettings::ambientLight = {0.2f, 0.2f, 0.2f, 1};
    Light* sun = GameObject::Create("Sun")->AddComponent<Light>();
    sun->color = Color::white();
    sun->intensity = 0.8f;  // shines along +Z, onto the side the camera sees
    Draw();
    EXPECT_TRUE(ColorNear(Centre(), doubleSided ? Color(1, 0.5f, 0) : Color::black()));
    quad->gameObject()->SetActive(false);
    sun->gameObject()->SetActive(false);
  }
}

struct AlphaCase {
  const char* mode;
  Color left, right;  // over blue, where the texture's alpha is 0.2 and 0.8
};

void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.mode; }

class AlphaModes : public GltfPicture, public ::testing::WithParamInterface<AlphaCase> {};

// A red texture, alpha 0.2 on its left half and 0.8 on its right, in front of a blue wall.
TEST_P(AlphaModes, DecideWhatShowsThrough) {
  GltfWriter w;
  NearestTexture(w, 2, 1, {255, 0, 0, 51, 255, 0, 0, 204},
                 {{"alphaMode", GetParam().mode}, {"alphaCutoff", 0.5}});
  w.MeshOnNode(json::array({QuadPrimitive(w, 0)}));
  MeshRenderer* quad = Show(w, {0, 0, 3});
  quad->transform()->SetRotation(Quaternion::Euler(0, 180, 0));  // its front towards the camera
  MakeShape(PrimitiveType::Quad, {0, 0, 8}, Color::blue(), ShaderKind::Unlit, {40, 40, 1});
  MakeCamera();
  Draw();
  // The image's left is on the viewer's left.
  EXPECT_TRUE(ColorNear(Off(-17, 0), GetParam().left));
  EXPECT_TRUE(ColorNear(Off(17, 0), GetParam().right));
}

INSTANTIATE_TEST_SUITE_P(Modes, AlphaModes,
                         ::testing::Values(AlphaCase{"OPAQUE", Color::red(), Color::red()},
                                           AlphaCase{"MASK", Color::blue(), Color::red()},
                                           AlphaCase{"BLEND", Color(0.2f, 0, 0.8f), Color(0.8f, 0, 0.2f)}),
                         [](const auto& info) { return std::string(info.param.mode); });

// Two materials on one mesh draw as two parts, each in its own colour under the renderer's tint.
TEST_F(GltfPicture, EachPartDrawsInItsMaterialsColour) {
  GltfWriter w;
  w.Add("materials", {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}}});
  w.Add("materials", {{"pbrMetallicRoughness", {{"baseColorFactor", {0, 1, 0, 1}}}}});
  // Red on the model's left (+X), green on its right.
  w.MeshOnNode(json::array({QuadPrimitive(w, 0, 1), QuadPrimitive(w, 1, -1)}));
  MeshRenderer* r = Show(w, {0, 0, 4});
  r->color = {0.5f, 0.5f, 0.5f, 1};
  r->transform()->SetRotation(Quaternion::Euler(0, 180, 0));  // facing the camera: its right on our left
  MakeCamera();
  Draw();
  EXPECT_EQ(renderer_->stats().drawCalls, 2);
  EXPECT_TRUE(ColorNear(Off(-20, 0), Color(0, 0.5f, 0)));
  EXPECT_TRUE(ColorNear(Off(20, 0), Color(0.5f, 0, 0)));
}

struct ShadowCase {
  const char* mode;
  bool shadeUnderClear, shadeUnderSolid;  // the ground below the texture's clear and solid halves
};

void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.mode; }

class PartShadows : public GltfPicture, public ::testing::WithParamInterface<ShadowCase> {};

// A quad high overhead, its texture clear on one half, under a light shining straight down: the camera
// between them sees only the ground and the quad's shadow. A masked part casts where it is solid, a
// blended one not at all.
TEST_P(PartShadows, FollowTheAlphaMode) {
  GltfWriter w;
  NearestTexture(w, 2, 1, {255, 255, 255, 0, 255, 255, 255, 255}, {{"alphaMode", GetParam().mode}});
  w.MeshOnNode(json::array({QuadPrimitive(w, 0)}));
  MeshRenderer* quad = Show(w, {0, 3, 0});
  quad->transform()->SetRotation(Quaternion::Euler(90, 0, 0));
  MakeShape(PrimitiveType::Plane, Vector3::zero(), Color::white(), ShaderKind::Standard);
  RenderSettings::ambientLight = {0.2f, 0.2f, 0.2f, 1};
  Light* sun = GameObject::Create("Sun")->AddComponent<Light>();
  sun->color = Color::white();
  sun->intensity = 0.8f;
  sun->transform()->SetRotation(Quaternion::LookRotation({0, -1, 0}, {0, 0, 1}));
  Camera* camera = MakeCamera();
  camera->transform()->SetPosition({0, 1.5f, 0});
  camera->transform()->SetRotation(Quaternion::LookRotation({0, -1, 0}, {0, 0, 1}));  // +X on the right
  Draw();
  // The image's left (its clear half) comes in on our +X, the mirror of glTF's -X.
  Color shade(0.2f, 0.2f, 0.2f), lit = Color::white();
  EXPECT_TRUE(ColorNear(Off(30, 0), GetParam().shadeUnderClear ? shade : lit, 6));
  EXPECT_TRUE(ColorNear(Off(-30, 0), GetParam().shadeUnderSolid ? shade : lit, 6));
}

INSTANTIATE_TEST_SUITE_P(Modes, PartShadows,
                         ::testing::Values(ShadowCase{"OPAQUE", true, true}, ShadowCase{"MASK", false, true},
                                           ShadowCase{"BLEND", false, false}),
                         [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
