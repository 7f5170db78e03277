#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// Reads a glTF 2.0 file (.gltf with its buffers, or .glb) into one mesh: every triangle primitive
// (strips and fans unrolled) of every node of the default scene, placed by the node transforms and
// turned into our frame by mirroring X, so a model facing glTF's front (+Z) faces our forward (+Z) with
// its up and right kept; the winding is reversed to match, except under a node that mirrors it back.
// Each material becomes one part of the mesh with its surface (base colour factor and texture, alpha
// mode and cutoff, double-sided). Primitives without normals get flat ones. Points and lines are left
// out with a warning. Null with a logged reason on failure. Cached.
// Every index, range and type is checked before use, and buffers and images are read only from inside
// the content folder: a file that fails gives one error line naming the place and is not read again;
// its warnings are logged once, each naming the file.
std::shared_ptr<Mesh> LoadGltfMesh(const std::string& path);
// The same for a file's bytes, uncached and unlogged (what the fuzzers drive): `path` says where they
// came from (its folder holds the buffers and images they name; .glb marks the binary form). Null with
// the reason in *error; what the loader left out or tinygltf warned of in *warnings.
std::shared_ptr<Mesh> ReadGltfMesh(const std::string& path, const std::vector<unsigned char>& bytes,
                                   std::string* error, std::vector<std::string>* warnings = nullptr);

}  // namespace engine
