#pragma once
#include <memory>
#include <string>

#include "engine/render/Mesh.h"

namespace engine {

// Reads a glTF 2.0 file (.gltf with its buffers, or .glb) into one mesh: every triangle primitive of
// every node of the default scene, placed by the node transforms, converted from glTF's right-handed
// frame (+Z towards the viewer) to ours by mirroring Z. Null with a logged reason on failure. Cached.
std::shared_ptr<Mesh> LoadGltfMesh(const std::string& path);

}  // namespace engine
