#include "engine/render/Gltf.h"

#include <tiny_gltf.h>

#include <map>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Reads accessor element i as up to 4 floats.
bool ReadFloats(const tinygltf::Model& model, const tinygltf::Accessor& acc, size_t i, float* out, int n) {
  const auto& view = model.bufferViews[acc.bufferView];
  const auto& buffer = model.buffers[view.buffer];
  int comps = tinygltf::GetNumComponentsInType(acc.type);
  size_t stride = acc.ByteStride(view);
  const unsigned char* p = buffer.data.data() + view.byteOffset + acc.byteOffset + stride * i;
  for (int c = 0; c < n; ++c) {
    if (c >= comps) {
      out[c] = c == 3 ? 1.0f : 0.0f;
      continue;
    }
    switch (acc.componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: out[c] = reinterpret_cast<const float*>(p)[c]; break;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[c] = p[c] / 255.0f; break;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        out[c] = reinterpret_cast<const uint16_t*>(p)[c] / 65535.0f;
        break;
      default: return false;
    }
  }
  return true;
}

uint32_t ReadIndex(const tinygltf::Model& model, const tinygltf::Accessor& acc, size_t i) {
  const auto& view = model.bufferViews[acc.bufferView];
  const unsigned char* p = model.buffers[view.buffer].data.data() + view.byteOffset + acc.byteOffset;
  switch (acc.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[i];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return reinterpret_cast<const uint16_t*>(p)[i];
    default: return reinterpret_cast<const uint32_t*>(p)[i];
  }
}

Matrix4x4 NodeMatrix(const tinygltf::Node& node) {
  Matrix4x4 m;
  if (node.matrix.size() == 16) {
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) m.m[c][r] = static_cast<float>(node.matrix[c * 4 + r]);
    return m;
  }
  Vector3 t, s = Vector3::one();
  Quaternion q;
  if (node.translation.size() == 3)
    t = {float(node.translation[0]), float(node.translation[1]), float(node.translation[2])};
  if (node.scale.size() == 3) s = {float(node.scale[0]), float(node.scale[1]), float(node.scale[2])};
  if (node.rotation.size() == 4)
    q = {float(node.rotation[0]), float(node.rotation[1]), float(node.rotation[2]), float(node.rotation[3])};
  return Matrix4x4::TRS(t, q, s);
}

void AddNode(const tinygltf::Model& model, int index, const Matrix4x4& parent, Mesh& out) {
  const tinygltf::Node& node = model.nodes[index];
  Matrix4x4 world = parent * NodeMatrix(node);
  if (node.mesh >= 0) {
    for (const auto& prim : model.meshes[node.mesh].primitives) {
      if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
      auto pos = prim.attributes.find("POSITION");
      if (pos == prim.attributes.end()) continue;
      const auto& pa = model.accessors[pos->second];
      uint32_t base = static_cast<uint32_t>(out.vertices.size());
      auto attr = [&](const char* name) -> const tinygltf::Accessor* {
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? nullptr : &model.accessors[it->second];
      };
      const tinygltf::Accessor* na = attr("NORMAL");
      const tinygltf::Accessor* ta = attr("TEXCOORD_0");
      const tinygltf::Accessor* ca = attr("COLOR_0");
      Color tint = Color::white();
      if (prim.material >= 0) {
        const auto& f = model.materials[prim.material].pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) tint = {float(f[0]), float(f[1]), float(f[2]), float(f[3])};
      }
      for (size_t i = 0; i < pa.count; ++i) {
        float v[4];
        ReadFloats(model, pa, i, v, 3);
        Vector3 p = world.MultiplyPoint({v[0], v[1], v[2]});
        out.vertices.push_back({p.x, p.y, -p.z});
        if (na) {
          ReadFloats(model, *na, i, v, 3);
          Vector3 n = world.MultiplyVector({v[0], v[1], v[2]}).Normalized();
          out.normals.push_back({n.x, n.y, -n.z});
        } else {
          out.normals.push_back(Vector3::up());
        }
        if (ta) {
          ReadFloats(model, *ta, i, v, 2);
          out.uv.push_back({v[0], 1.0f - v[1]});
        } else {
          out.uv.push_back({});
        }
        Color c = tint;
        if (ca) {
          ReadFloats(model, *ca, i, v, 4);
          c = {c.r * v[0], c.g * v[1], c.b * v[2], c.a * v[3]};
        }
        out.colors.push_back(c);
      }
      // Mirroring Z flips the winding: glTF's counter-clockwise fronts become our clockwise ones.
      if (prim.indices >= 0) {
        const auto& ia = model.accessors[prim.indices];
        for (size_t i = 0; i + 2 < ia.count; i += 3)
          out.triangles.insert(out.triangles.end(),
                               {base + ReadIndex(model, ia, i), base + ReadIndex(model, ia, i + 1),
                                base + ReadIndex(model, ia, i + 2)});
      } else {
        for (uint32_t i = 0; i + 2 < pa.count; i += 3)
          out.triangles.insert(out.triangles.end(), {base + i, base + i + 1, base + i + 2});
      }
      if (!na) out.RecalculateNormals();
    }
  }
  for (int child : node.children) AddNode(model, child, world, out);
}

}  // namespace

std::shared_ptr<Mesh> LoadGltfMesh(const std::string& path) {
  static std::map<std::string, std::weak_ptr<Mesh>> cache;
  if (auto m = cache[path].lock()) return m;
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
  bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                   : loader.LoadASCIIFromFile(&model, &err, &warn, path);
  if (!ok) {
    Log::Error("cannot read glTF ", path, ": ", err);
    return nullptr;
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = path;
  int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
  if (scene < static_cast<int>(model.scenes.size())) {
    for (int n : model.scenes[scene].nodes) AddNode(model, n, Matrix4x4(), *mesh);
  } else {
    for (size_t n = 0; n < model.nodes.size(); ++n) AddNode(model, static_cast<int>(n), Matrix4x4(), *mesh);
  }
  if (mesh->triangles.empty()) {
    Log::Error("glTF ", path, " holds no triangles");
    return nullptr;
  }
  mesh->MarkChanged();
  cache[path] = mesh;
  return mesh;
}

}  // namespace engine
