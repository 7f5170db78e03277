#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// Reads a glTF 2.0 file (.gltf with its buffers, or .glb) into one mesh: every triangle primitive of
// every node of the default scene, placed by the node transforms, converted from glTF's right-handed
// frame (+Z towards the viewer) to ours by mirroring Z. Null with a logged reason on failure. Cached.
// Every index, range and type is checked before use, and buffers and images are read only from inside
// the content folder: a file that fails gives one error line naming the place and is not read again.
std::shared_ptr<Mesh> LoadGltfMesh(const std::string& path);
// The same for a file's bytes, uncached and unlogged (what the fuzzers drive): `path` says where they
// came from (its folder holds the buffers and images they name; .glb marks the binary form). Null with
// the reason in *error.
std::shared_ptr<Mesh> ReadGltfMesh(const std::string& path, const std::vector<unsigned char>& bytes,
                                   std::string* error);

}  // namespace engine
