#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/render/Gltf.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Terrain.h"
#include "engine/render/Texture.h"
#include "tests/render/GlFixture.h"

using namespace engine;
using namespace engine::test;
namespace fs = std::filesystem;

namespace {

fs::path Fixtures() {
  const char* source = std::getenv("GAME_SOURCE_DIR");
  return fs::path(source ? source : ".") / "tests/render/fixtures";
}

// Asset paths resolve against `root` while it lives.
class ContentRoot {
 public:
  explicit ContentRoot(const fs::path& root) : saved_(ContentRootPath()) {
    ContentRootPath() = root.string();
  }
  ~ContentRoot() { ContentRootPath() = saved_; }

 private:
  std::string saved_;
};

// One error line, naming the file and containing `says`; nothing else logged as an error.
::testing::AssertionResult OneErrorNaming(const LogCapture& log, const std::string& file,
                                          const std::string& says) {
  if (log.Count(LogLevel::Error) != 1)
    return ::testing::AssertionFailure() << log.Count(LogLevel::Error) << " error lines instead of one";
  const std::string& line = log.Lines().back().text;
  if (line.find(file) == std::string::npos || line.find(says) == std::string::npos)
    return ::testing::AssertionFailure()
           << "\"" << line << "\" does not name " << file << " and \"" << says << "\"";
  return ::testing::AssertionSuccess();
}

struct Crafted {
  const char* file;
  const char* says;  // part of the error
};

void PrintTo(const Crafted& c, std::ostream* os) { *os << c.file; }

class CraftedMeshes : public ::testing::TestWithParam<Crafted> {};

// Each file reaches past what it holds, refers to nothing, loops or leaves the content folder. It is
// refused with one clear line, before any byte outside its buffers is read (the sanitizer build sees
// to that), and is not read again.
TEST_P(CraftedMeshes, AreRefusedWithOneLineNamingTheFault) {
  ContentRoot root(Fixtures() / "gltf");
  std::string path = ContentRootPath() + "/" + GetParam().file;
  LogCapture log;
  EXPECT_EQ(LoadGltfMesh(path), nullptr);
  EXPECT_TRUE(OneErrorNaming(log, GetParam().file, GetParam().says));
  EXPECT_EQ(LoadGltfMesh(path), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CraftedMeshes,
    ::testing::Values(
        Crafted{"accessor_out_of_range.gltf", "attributes.POSITION: accessor 7 does not exist"},
        Crafted{"indices_out_of_range.gltf", "indices accessor out of bounds"},
        Crafted{"buffer_view_out_of_range.gltf", "accessors[0].bufferView: buffer view 5 does not exist"},
        Crafted{"buffer_out_of_range.gltf", "bufferViews[0].buffer: buffer 3 does not exist"},
        Crafted{"mesh_out_of_range.gltf", "nodes[0].mesh: mesh 4 does not exist"},
        Crafted{"node_out_of_range.gltf", "scenes[0].nodes: node 6 does not exist"},
        Crafted{"child_out_of_range.gltf", "nodes[0].children: node 9 does not exist"},
        Crafted{"scene_out_of_range.gltf", "scene: scene 3 does not exist"},
        Crafted{"material_out_of_range.gltf", "material 5 does not exist"},
        Crafted{"texture_out_of_range.gltf", "baseColorTexture: texture 2 does not exist"},
        Crafted{"image_out_of_range.gltf", "textures[0].source: image 4 does not exist"},
        Crafted{"sampler_out_of_range.gltf", "textures[0].sampler: sampler 3 does not exist"},
        Crafted{"index_past_vertices.gltf", "index 2 is 7, past the 3 vertices"},
        Crafted{"self_child.gltf", "node 0 is its own ancestor"},
        Crafted{"two_cycle.gltf", "nodes[1].children: node 0 is its own ancestor"},
        Crafted{"shared_child.gltf", "nodes[1].children: node 2 already has another parent"},
        Crafted{"scene_lists_child.gltf", "node 1 is placed twice"},
        Crafted{"deep_hierarchy.gltf", "deeper than 128 levels"},
        Crafted{"view_past_buffer.gltf",
                "bufferViews[0]: 4000 bytes from offset 0 run past buffer 0 (44 bytes)"},
        Crafted{"view_offset_past_buffer.gltf", "bufferViews[1]: 6 bytes from offset 18446744073709551610"},
        Crafted{"accessor_past_view.gltf", "30 elements of stride 12 from offset 0 run past buffer view 0"},
        Crafted{"accessor_offset_past_view.gltf", "3 elements of stride 12 from offset 40 run past"},
        // 357913942 × 12 wraps to 8 in 32 bits.
        Crafted{"count_overflow.gltf", "357913942 elements of stride 12"},
        Crafted{"huge_stride.gltf", "byteStride"},
        Crafted{"stride_below_element.gltf", "stride 4 does not fit elements of 12 bytes"},
        Crafted{"position_scalar.gltf", "SCALAR of FLOAT does not fit positions"},
        Crafted{"float_indices.gltf", "SCALAR of FLOAT does not fit indices"},
        Crafted{"attribute_count_mismatch.gltf", "attributes.NORMAL: 2 elements for 3 positions"},
        Crafted{"nan_position.gltf", "the position of vertex 2 is not a finite number"},
        Crafted{"huge_translation.gltf", "nodes[0]: transform value 1e+300 is beyond a float"},
        Crafted{"bin_chunk_past_end.glb", "the BIN chunk (52 bytes) runs past the end of the file"},
        Crafted{"image_view_past_buffer.gltf", "images[0]: buffer view 2 runs past its buffer"},
        Crafted{"image_huge_header.gltf", "images[0]: 16000 x 16000 pixels"},
        Crafted{"buffer_uri_outside.gltf", "uri \"../outside.bin\" leads outside the content folder"},
        Crafted{"buffer_uri_passwd.gltf", "uri \"../../../../etc/passwd\" leads outside the content folder"},
        Crafted{"buffer_uri_symlink.gltf", "uri \"link_outside.bin\" leads outside the content folder"},
        Crafted{"image_uri_outside.gltf", "uri \"../outside.bin\" leads outside the content folder"}),
    [](const auto& info) {
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      return name;
    });

// The same triangle from inline data, a buffer file beside it, a .glb, and a view whose negative stride
// is read as none (tightly packed): X mirrored into our frame, still facing +Z, coloured by its
// material, no complaint.
TEST(MeshLoad, WellFormedFilesLoadTheirTriangle) {
  ContentRoot root(Fixtures() / "gltf");
  for (const char* file : {"triangle.gltf", "external_buffer.gltf", "triangle.glb", "negative_stride.gltf"}) {
    SCOPED_TRACE(file);
    LogCapture log;
    auto mesh = LoadGltfMesh(ContentRootPath() + "/" + file);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    ASSERT_EQ(mesh->vertices.size(), 3u);
    ASSERT_EQ(mesh->triangles.size(), 3u);
    // Flat normals give the triangle vertices of its own, in our winding: (0 0 0), (0 1 0), (-1 0 0).
    const Vector3 corners[3] = {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(mesh->vertices[mesh->triangles[i]], corners[i]);
      EXPECT_EQ(mesh->normals[i], Vector3(0, 0, 1));
    }
    ASSERT_EQ(mesh->parts.size(), 1u);
    EXPECT_EQ(mesh->parts[0].surface.baseColor, Color(1, 0, 0, 1));
  }
}

// tinygltf copies JSON values recursively: a deep enough `extras` would run it out of stack.
TEST(MeshLoad, DeeplyNestedJsonIsRefusedBeforeParsing) {
  fs::path dir = fs::temp_directory_path() / ("mesh_nesting_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ifstream in(Fixtures() / "gltf/triangle.gltf");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  text.insert(text.rfind('}'), ",\"extras\":" + std::string(200000, '[') + std::string(200000, ']'));
  std::ofstream(dir / "deep.gltf") << text;
  {
    ContentRoot root(dir);
    LogCapture log;
    EXPECT_EQ(LoadGltfMesh((dir / "deep.gltf").string()), nullptr);
    EXPECT_TRUE(OneErrorNaming(log, "deep.gltf", "JSON nested deeper than 64 levels"));
  }
  fs::remove_all(dir);
}

// A mesh file outside the content folder is not read, however it is reached.
TEST(MeshLoad, TheFileItselfMustLieInsideTheContentFolder) {
  ContentRoot root(Fixtures() / "gltf");
  LogCapture log;
  EXPECT_EQ(LoadGltfMesh(ContentRootPath() + "/../gltf/../outside.bin"), nullptr);
  EXPECT_TRUE(OneErrorNaming(log, "outside.bin", "leads outside the content folder"));
}

struct Oversized {
  const char* file;
  const char* says;
};

void PrintTo(const Oversized& c, std::ostream* os) { *os << c.file; }

class OversizedImages : public ::testing::TestWithParam<Oversized> {};

// Refused from the header: a 31 KB PNG of 16000² would take 1.5 GB to decode.
TEST_P(OversizedImages, AreRefusedFromTheirHeader) {
  std::string path = (Fixtures() / GetParam().file).string();
  LogCapture log;
  EXPECT_EQ(Texture2D::Load(path), nullptr);
  EXPECT_TRUE(OneErrorNaming(log, GetParam().file, GetParam().says));
  int w = -1, h = -1;
  EXPECT_TRUE(Texture2D::LoadGrey(path, &w, &h).empty());
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, OversizedImages,
                         ::testing::Values(Oversized{"huge.png", "16000 x 16000 pixels, more than the 8192"},
                                           Oversized{"too_wide.png", "8193 x 1 pixels"}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

TEST(ImageLoad, ImagesWithinTheLimitLoad) {
  LogCapture log;
  auto t = Texture2D::Load((Fixtures() / "small.png").string());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 4);
  int w = 0, h = 0;
  EXPECT_EQ(Texture2D::LoadGrey((Fixtures() / "wide_height.png").string(), &w, &h).size(), 2050u * 2);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

using MeshFallback = GlTest;

// A refused height map leaves the terrain as a missing one does: no heights, nothing to drive on, and
// the ground sampled at the object's height.
TEST_F(MeshFallback, TerrainWithAnOversizedHeightMapHasNoHeights) {
  ContentRoot root(Fixtures());
  for (const char* file : {"huge.png", "wide_height.png"}) {
    SCOPED_TRACE(file);
    LogCapture log;
    GameObject* o = GameObject::Create("Terrain");
    o->SetActive(false);
    o->transform()->SetPosition({0, 3, 0});
    Terrain* t = o->AddComponent<Terrain>();
    t->heightmap = {file};
    o->SetActive(true);
    EXPECT_EQ(t->terrainData, nullptr);
    EXPECT_FLOAT_EQ(t->SampleHeight({10, 0, 10}), 3.0f);
    EXPECT_TRUE(t->chunks().empty());
    EXPECT_TRUE(OneErrorNaming(log, file, "more than the 2049 on a side"));
  }
}

// An object whose mesh file is refused draws its primitive instead, as before; the file is reported
// once however many objects name it.
TEST_F(MeshFallback, ObjectsWithARefusedMeshDrawTheirPrimitive) {
  fs::path dir = fs::temp_directory_path() / ("mesh_fallback_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(Fixtures() / "gltf/mesh_out_of_range.gltf", dir / "bad.gltf",
                fs::copy_options::overwrite_existing);
  {
    ContentRoot root(dir);
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
      GameObject* o = GameObject::Create("Bad mesh");
      auto* filter = o->AddComponent<MeshFilter>();
      filter->primitive = PrimitiveType::Sphere;
      filter->meshAsset = {"bad.gltf"};
      EXPECT_EQ(filter->sharedMesh(), GetPrimitive(PrimitiveType::Sphere));
    }
    EXPECT_TRUE(OneErrorNaming(log, "bad.gltf", "mesh 4 does not exist"));
  }
  fs::remove_all(dir);
}

}  // namespace
