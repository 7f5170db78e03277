// glTF meshes: any bytes as a .glb (when they start with its magic) or a .gltf, read into CPU-side mesh
// data, which needs no GL context. A mesh the loader returns must be drawable: one normal, texture
// coordinate and colour per vertex, whole triangles, every index naming a vertex, and parts that cover
// the triangles.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Gltf.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
  // Read uncached: the loader remembers a refused path and would skip every later input under the same
  // name. Buffers given by relative uri resolve beside the named file, in the work folder.
  fuzz::fs::path file = fuzz::WorkFolder() / (binary ? "mesh.glb" : "mesh.gltf");
  std::string error;
  std::shared_ptr<engine::Mesh> mesh =
      engine::ReadGltfMesh(file.string(), std::vector<unsigned char>(data, data + size), &error);
  if (!mesh) return 0;
  size_t n = mesh->vertices.size();
  if (mesh->normals.size() != n || mesh->uv.size() != n ||
      (!mesh->colors.empty() && mesh->colors.size() != n))
    fuzz::Broken("vertex attributes of different lengths");
  if (mesh->triangles.size() % 3 != 0) fuzz::Broken("a partial triangle");
  for (uint32_t index : mesh->triangles)
    if (index >= n)
      fuzz::Broken("index " + std::to_string(index) + " past " + std::to_string(n) + " vertices");
  // The parts run one after another over every triangle, whole triangles each.
  size_t covered = 0;
  for (const engine::MeshPart& part : mesh->parts) {
    if (part.firstIndex != covered || part.indexCount % 3 != 0 || part.indexCount == 0)
      fuzz::Broken("a part that does not follow the one before with whole triangles");
    covered += part.indexCount;
  }
  if (covered != mesh->triangles.size()) fuzz::Broken("parts that do not cover the triangles");
  fuzz::Accepted(std::to_string(n) + " vertices, " + std::to_string(mesh->triangles.size() / 3) +
                 " triangles, " + std::to_string(mesh->parts.size()) + " parts");
  return 0;
}
