#include "engine/render/Gltf.h"

#include "engine/core/ContentPath.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Any one file read for a mesh: the .gltf or .glb itself, or a buffer or image it names.
constexpr uintmax_t kMaxFileBytes = uintmax_t(256) << 20;
// tinygltf copies JSON values recursively; real files nest fewer than ten levels.
constexpr int kMaxJsonDepth = 64;
// Modelling tools export hierarchies a few dozen levels deep; deeper ones are crafted.
constexpr int kMaxNodeDepth = 128;
// What one loaded mesh may grow to (nodes may repeat a mesh): about 200 MB of vertex data.
constexpr size_t kMaxVertices = size_t(1) << 22;
constexpr size_t kMaxIndices = 3 * kMaxVertices;
// Metres from the mesh origin; farther vertices are corrupt data that would break bounds and culling.
constexpr float kMaxCoordinate = 1e6f;

// A reason to refuse the file; names the place in the glTF.
struct Refusal {
  std::string what;
};

std::string Item(const char* array, size_t index) {
  return std::string(array) + "[" + std::to_string(index) + "]";
}

// What the file-system callbacks need: every path tinygltf asks for must lie inside the content folder.
struct FileAccess {
  fs::path root;        // canonical
  std::string baseDir;  // the folder of the file being read, as tinygltf joins it to uris
  std::string refused;  // the first path refused for leading outside the root
  const tinygltf::Model* model = nullptr;
  std::string imageError;

  // The real location of `path` (symlinks followed) when it is a regular file inside the root.
  bool Resolve(const std::string& path, fs::path* real) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    if (ec) return false;
    if (!LiesInside(canonical, root)) {
      if (refused.empty()) refused = Shown(path);
      return false;
    }
    if (!fs::is_regular_file(canonical, ec)) return false;
    *real = canonical;
    return true;
  }
  // The path as the file wrote it, without the folder tinygltf put in front.
  std::string Shown(const std::string& path) const {
    for (const std::string& prefix : {baseDir.empty() ? std::string() : baseDir + "/", std::string("./")})
      if (!prefix.empty() && path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
    return path;
  }
};

bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  auto& access = *static_cast<FileAccess*>(user);
  fs::path real;
  if (!access.Resolve(path, &real)) {
    if (err) *err = access.refused.empty() ? "no such file" : "leads outside the content folder";
    return false;
  }
  std::error_code ec;
  uintmax_t size = fs::file_size(real, ec);
  if (ec || size > kMaxFileBytes) {
    if (err) *err = ec ? ec.message() : "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return false;
  }
  std::ifstream in(real, std::ios::binary);
  out->resize(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size))) {
    if (err) *err = "cannot be read";
    return false;
  }
  return true;
}

bool FileExists(const std::string& path, void* user) {
  fs::path real;
  return static_cast<FileAccess*>(user)->Resolve(path, &real);
}

std::string ExpandFilePath(const std::string& path, void*) { return path; }  // no shell expansion

bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "meshes are never written";
  return false;
}

// The mesh draws no textures, so images are never decoded; their headers still have to fit the limit
// and their bytes their buffer (tinygltf hands over a view's bytes without checking the view's length).
bool CheckImage(tinygltf::Image* image, int index, std::string* err, std::string*, int, int,
                const unsigned char* bytes, int size, void* user) {
  auto& access = *static_cast<FileAccess*>(user);
  std::string where = Item("images", static_cast<size_t>(index));
  if (image->bufferView >= 0) {
    const auto& view = access.model->bufferViews[static_cast<size_t>(image->bufferView)];
    size_t length = access.model->buffers[static_cast<size_t>(view.buffer)].data.size();
    if (view.byteOffset > length || view.byteLength > length - view.byteOffset) {
      access.imageError =
          where + ": buffer view " + std::to_string(image->bufferView) + " runs past its buffer";
      if (err) *err += access.imageError;
      return false;
    }
  }
  int width = 0, height = 0;
  if (size > 0 && Texture2D::ReadImageSize(bytes, static_cast<size_t>(size), &width, &height) &&
      !Texture2D::SizeAllowed(width, height)) {
    access.imageError = where + ": " + Texture2D::SizeRefusal(width, height);
    if (err) *err += access.imageError;
    return false;
  }
  return true;
}

// JSON nesting deeper than any glTF needs, counted outside strings.
bool NestsTooDeep(const unsigned char* text, size_t size) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

uint32_t ReadU32(const std::vector<unsigned char>& bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;  // little-endian, as the format and every target are
}

// The chunk layout of a .glb; tinygltf lets a BIN chunk run 8 bytes past the file's end.
void CheckGlbLayout(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0)
    throw Refusal{"not a binary glTF (no glTF header)"};
  uint64_t length = ReadU32(bytes, 8), jsonLength = ReadU32(bytes, 12);
  if (length > bytes.size())
    throw Refusal{"header says " + std::to_string(length) + " bytes, the file holds " +
                  std::to_string(bytes.size())};
  if (ReadU32(bytes, 16) != 0x4E4F534A || 20 + jsonLength > length)
    throw Refusal{"the JSON chunk (" + std::to_string(jsonLength) + " bytes) does not fit the file"};
  uint64_t bin = 20 + jsonLength;
  if (bin == length) return;
  if (bin + 8 > length) throw Refusal{"the chunk after the JSON has no complete header"};
  uint64_t binLength = ReadU32(bytes, static_cast<size_t>(bin));
  if (bin + 8 + binLength > length)
    throw Refusal{"the BIN chunk (" + std::to_string(binLength) + " bytes) runs past the end of the file"};
}

// What an attribute may hold: glTF's own types and component types for the attributes we read.
enum class Role { Position, Normal, TexCoord, Color, Indices };

const char* RoleName(Role role) {
  switch (role) {
    case Role::Position: return "positions (VEC3 of FLOAT)";
    case Role::Normal: return "normals (VEC3 of FLOAT)";
    case Role::TexCoord: return "uvs (VEC2 of FLOAT, UNSIGNED_BYTE or UNSIGNED_SHORT)";
    case Role::Color: return "colours (VEC3 or VEC4 of FLOAT, UNSIGNED_BYTE or UNSIGNED_SHORT)";
    case Role::Indices: return "indices (SCALAR of UNSIGNED_BYTE, UNSIGNED_SHORT or UNSIGNED_INT)";
  }
  return "";
}

std::string TypeName(int type, int componentType) {
  static const std::map<int, const char*> types = {
      {TINYGLTF_TYPE_SCALAR, "SCALAR"}, {TINYGLTF_TYPE_VEC2, "VEC2"}, {TINYGLTF_TYPE_VEC3, "VEC3"},
      {TINYGLTF_TYPE_VEC4, "VEC4"},     {TINYGLTF_TYPE_MAT2, "MAT2"}, {TINYGLTF_TYPE_MAT3, "MAT3"},
      {TINYGLTF_TYPE_MAT4, "MAT4"}};
  static const std::map<int, const char*> components = {
      {TINYGLTF_COMPONENT_TYPE_BYTE, "BYTE"},   {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, "UNSIGNED_BYTE"},
      {TINYGLTF_COMPONENT_TYPE_SHORT, "SHORT"}, {TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, "UNSIGNED_SHORT"},
      {TINYGLTF_COMPONENT_TYPE_INT, "INT"},     {TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, "UNSIGNED_INT"},
      {TINYGLTF_COMPONENT_TYPE_FLOAT, "FLOAT"}, {TINYGLTF_COMPONENT_TYPE_DOUBLE, "DOUBLE"}};
  auto t = types.find(type);
  auto c = components.find(componentType);
  return std::string(t == types.end() ? "?" : t->second) + " of " + (c == components.end() ? "?" : c->second);
}

struct Elements {
  const unsigned char* first = nullptr;
  size_t stride = 0;
  size_t count = 0;
  int components = 0;
  int componentType = 0;
};

class Reader {
 public:
  Reader(const tinygltf::Model& model, Mesh& out) : m_(model), out_(out) {}

  void Read() {
    CheckReferences();
    for (const auto& [root, where] : Roots()) AddTree(root, where);
  }

 private:
  template <typename T>
  void CheckIndex(int index, const std::vector<T>& items, const char* kind, const std::string& where,
                  bool optional = true) const {
    if (optional && index == -1) return;
    if (index < 0 || static_cast<size_t>(index) >= items.size())
      throw Refusal{where + ": " + kind + " " + std::to_string(index) + " does not exist (" +
                    std::to_string(items.size()) + " in the file)"};
  }

  // Every reference between the file's objects, before any is followed.
  void CheckReferences() const {
    CheckIndex(m_.defaultScene, m_.scenes, "scene", "scene");
    for (size_t s = 0; s < m_.scenes.size(); ++s)
      for (int n : m_.scenes[s].nodes) CheckIndex(n, m_.nodes, "node", Item("scenes", s) + ".nodes", false);
    for (size_t n = 0; n < m_.nodes.size(); ++n) {
      const auto& node = m_.nodes[n];
      std::string where = Item("nodes", n);
      CheckIndex(node.mesh, m_.meshes, "mesh", where + ".mesh");
      for (int c : node.children) CheckIndex(c, m_.nodes, "node", where + ".children", false);
      CheckTransform(node, where);
    }
    for (size_t i = 0; i < m_.meshes.size(); ++i)
      for (size_t p = 0; p < m_.meshes[i].primitives.size(); ++p) {
        const auto& prim = m_.meshes[i].primitives[p];
        std::string where = Item("meshes", i) + "." + Item("primitives", p);
        for (const auto& [name, a] : prim.attributes)
          CheckIndex(a, m_.accessors, "accessor", where + ".attributes." + name, false);
        CheckIndex(prim.indices, m_.accessors, "accessor", where + ".indices");
        CheckIndex(prim.material, m_.materials, "material", where + ".material");
      }
    for (size_t i = 0; i < m_.materials.size(); ++i) {
      const auto& mat = m_.materials[i];
      std::string where = Item("materials", i);
      CheckIndex(mat.pbrMetallicRoughness.baseColorTexture.index, m_.textures, "texture",
                 where + ".baseColorTexture");
      CheckIndex(mat.pbrMetallicRoughness.metallicRoughnessTexture.index, m_.textures, "texture",
                 where + ".metallicRoughnessTexture");
      CheckIndex(mat.normalTexture.index, m_.textures, "texture", where + ".normalTexture");
      CheckIndex(mat.occlusionTexture.index, m_.textures, "texture", where + ".occlusionTexture");
      CheckIndex(mat.emissiveTexture.index, m_.textures, "texture", where + ".emissiveTexture");
    }
    for (size_t i = 0; i < m_.textures.size(); ++i) {
      CheckIndex(m_.textures[i].source, m_.images, "image", Item("textures", i) + ".source");
      CheckIndex(m_.textures[i].sampler, m_.samplers, "sampler", Item("textures", i) + ".sampler");
    }
    for (size_t i = 0; i < m_.accessors.size(); ++i)
      CheckIndex(m_.accessors[i].bufferView, m_.bufferViews, "buffer view",
                 Item("accessors", i) + ".bufferView");
    for (size_t i = 0; i < m_.bufferViews.size(); ++i) {
      const auto& view = m_.bufferViews[i];
      std::string where = Item("bufferViews", i);
      CheckIndex(view.buffer, m_.buffers, "buffer", where + ".buffer", false);
      size_t length = m_.buffers[static_cast<size_t>(view.buffer)].data.size();
      if (view.byteOffset > length || view.byteLength > length - view.byteOffset)
        throw Refusal{where + ": " + std::to_string(view.byteLength) + " bytes from offset " +
                      std::to_string(view.byteOffset) + " run past buffer " + std::to_string(view.buffer) +
                      " (" + std::to_string(length) + " bytes)"};
    }
  }

  static void CheckTransform(const tinygltf::Node& node, const std::string& where) {
    for (const auto* values : {&node.matrix, &node.translation, &node.rotation, &node.scale})
      for (double v : *values)
        if (!std::isfinite(static_cast<float>(v)))
          throw Refusal{Log::Concat(where, ": transform value ", v, " is beyond a float")};
  }

  // The scene's nodes; without scenes, every node that is nobody's child.
  std::vector<std::pair<int, std::string>> Roots() const {
    std::vector<std::pair<int, std::string>> roots;
    int scene = m_.defaultScene >= 0 ? m_.defaultScene : 0;
    if (scene < static_cast<int>(m_.scenes.size())) {
      for (int n : m_.scenes[static_cast<size_t>(scene)].nodes)
        roots.emplace_back(n, Item("scenes", static_cast<size_t>(scene)) + ".nodes");
      return roots;
    }
    std::vector<bool> child(m_.nodes.size());
    for (const auto& node : m_.nodes)
      for (int c : node.children) child[static_cast<size_t>(c)] = true;
    for (size_t n = 0; n < m_.nodes.size(); ++n)
      if (!child[n]) roots.emplace_back(static_cast<int>(n), "nodes");
    return roots;
  }

  // Depth first, children in order, without recursion: each node is placed once, so a cycle or a
  // shared child is refused instead of followed.
  void AddTree(int root, const std::string& where) {
    if (parent_.empty()) parent_.assign(m_.nodes.size(), kUnvisited);
    if (parent_[static_cast<size_t>(root)] != kUnvisited)
      throw Refusal{where + ": node " + std::to_string(root) +
                    " is placed twice (listed twice, or also a child)"};
    parent_[static_cast<size_t>(root)] = kRoot;
    struct Visit {
      int node;
      Matrix4x4 parentWorld;
      int depth;
    };
    std::vector<Visit> stack{{root, Matrix4x4(), 1}};
    while (!stack.empty()) {
      Visit v = stack.back();
      stack.pop_back();
      std::string place = Item("nodes", static_cast<size_t>(v.node));
      if (v.depth > kMaxNodeDepth)
        throw Refusal{place + ": deeper than " + std::to_string(kMaxNodeDepth) + " levels of nodes"};
      const tinygltf::Node& node = m_.nodes[static_cast<size_t>(v.node)];
      Matrix4x4 world = v.parentWorld * NodeMatrix(node);
      if (node.mesh >= 0) AddMesh(node.mesh, world);
      for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) {
        size_t child = static_cast<size_t>(*c);
        if (parent_[child] != kUnvisited) {
          bool cycle = false;
          for (int a = v.node; a >= 0; a = parent_[static_cast<size_t>(a)]) cycle = cycle || a == *c;
          throw Refusal{place + ".children: node " + std::to_string(*c) +
                        (cycle ? " is its own ancestor (a cycle)" : " already has another parent")};
        }
        parent_[child] = v.node;
        stack.push_back({*c, world, v.depth + 1});
      }
    }
  }

  static Matrix4x4 NodeMatrix(const tinygltf::Node& node) {
    Matrix4x4 m;
    if (node.matrix.size() == 16) {
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
          m.m[c][r] = static_cast<float>(node.matrix[static_cast<size_t>(c * 4 + r)]);
      return m;
    }
    Vector3 t, s = Vector3::one();
    Quaternion q;
    if (node.translation.size() == 3)
      t = {float(node.translation[0]), float(node.translation[1]), float(node.translation[2])};
    if (node.scale.size() == 3) s = {float(node.scale[0]), float(node.scale[1]), float(node.scale[2])};
    if (node.rotation.size() == 4)
      q = {float(node.rotation[0]), float(node.rotation[1]), float(node.rotation[2]),
           float(node.rotation[3])};
    return Matrix4x4::TRS(t, q, s);
  }

  // Where accessor `index`'s elements lie, once its type fits `role` and every element lies inside its
  // buffer view (and so, checked before, inside the buffer).
  Elements Locate(int index, Role role, const std::string& where) const {
    const tinygltf::Accessor& acc = m_.accessors[static_cast<size_t>(index)];
    std::string place = where + " (" + Item("accessors", static_cast<size_t>(index)) + ")";
    if (acc.sparse.isSparse) throw Refusal{place + ": sparse accessors are not supported"};
    if (acc.bufferView < 0) throw Refusal{place + ": has no buffer view"};
    int type = acc.type, ct = acc.componentType;
    bool floats = ct == TINYGLTF_COMPONENT_TYPE_FLOAT;
    bool unorm = ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    bool fits = false;
    switch (role) {
      case Role::Position:
      case Role::Normal: fits = type == TINYGLTF_TYPE_VEC3 && floats; break;
      case Role::TexCoord: fits = type == TINYGLTF_TYPE_VEC2 && (floats || unorm); break;
      case Role::Color:
        fits = (type == TINYGLTF_TYPE_VEC3 || type == TINYGLTF_TYPE_VEC4) && (floats || unorm);
        break;
      case Role::Indices:
        fits = type == TINYGLTF_TYPE_SCALAR && (unorm || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
        break;
    }
    if (!fits) throw Refusal{place + ": " + TypeName(type, ct) + " does not fit " + RoleName(role)};
    const tinygltf::BufferView& view = m_.bufferViews[static_cast<size_t>(acc.bufferView)];
    size_t elementSize = static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type)) *
                                             tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(ct)));
    size_t stride = view.byteStride ? view.byteStride : elementSize;
    if (stride < elementSize || (role == Role::Indices && stride != elementSize))
      throw Refusal{place + ": stride " + std::to_string(stride) + " does not fit elements of " +
                    std::to_string(elementSize) + " bytes"};
    // count <= byteLength first, so the product below cannot overflow (stride is at most 252).
    if (acc.byteOffset > view.byteLength || acc.count > view.byteLength ||
        (acc.count > 0 && (acc.count - 1) * stride + elementSize > view.byteLength - acc.byteOffset))
      throw Refusal{place + ": " + std::to_string(acc.count) + " elements of stride " +
                    std::to_string(stride) + " from offset " + std::to_string(acc.byteOffset) +
                    " run past buffer view " + std::to_string(acc.bufferView) + " (" +
                    std::to_string(view.byteLength) + " bytes)"};
    Elements e;
    e.first = m_.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset + acc.byteOffset;
    e.stride = stride;
    e.count = acc.count;
    e.components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type));
    e.componentType = ct;
    return e;
  }

  // Element i as up to 4 floats: missing components 0, a missing alpha 1.
  static bool ReadFloats(const Elements& e, size_t i, float* out, int n) {
    const unsigned char* p = e.first + e.stride * i;
    for (int c = 0; c < n; ++c) {
      if (c >= e.components) {
        out[c] = c == 3 ? 1.0f : 0.0f;
        continue;
      }
      if (e.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
        std::memcpy(&out[c], p + 4 * c, 4);
        if (!std::isfinite(out[c])) return false;
      } else if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
        out[c] = p[c] / 255.0f;
      } else {
        uint16_t v;
        std::memcpy(&v, p + 2 * c, 2);
        out[c] = v / 65535.0f;
      }
    }
    return true;
  }

  static uint32_t ReadIndex(const Elements& e, size_t i) {
    const unsigned char* p = e.first + e.stride * i;
    if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) return p[0];
    if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }

  void AddMesh(int meshIndex, const Matrix4x4& world) {
    const auto& mesh = m_.meshes[static_cast<size_t>(meshIndex)];
    for (size_t p = 0; p < mesh.primitives.size(); ++p) {
      const auto& prim = mesh.primitives[p];
      if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
      std::string where = Item("meshes", static_cast<size_t>(meshIndex)) + "." + Item("primitives", p);
      auto pos = prim.attributes.find("POSITION");
      if (pos == prim.attributes.end()) continue;
      Elements pa = Locate(pos->second, Role::Position, where + ".attributes.POSITION");
      auto attr = [&](const char* name, Role role, Elements* e) {
        auto it = prim.attributes.find(name);
        if (it == prim.attributes.end()) return false;
        std::string at = where + ".attributes." + name;
        *e = Locate(it->second, role, at);
        if (e->count != pa.count)
          throw Refusal{at + ": " + std::to_string(e->count) + " elements for " + std::to_string(pa.count) +
                        " positions"};
        return true;
      };
      Elements na, ta, ca, ia;
      bool hasNormals = attr("NORMAL", Role::Normal, &na);
      bool hasUv = attr("TEXCOORD_0", Role::TexCoord, &ta);
      bool hasColors = attr("COLOR_0", Role::Color, &ca);
      bool indexed = prim.indices >= 0;
      if (indexed) ia = Locate(prim.indices, Role::Indices, where + ".indices");
      size_t base = out_.vertices.size();
      if (pa.count > kMaxVertices - base ||
          (indexed ? ia.count : pa.count) > kMaxIndices - out_.triangles.size())
        throw Refusal{where + ": the mesh grows past " + std::to_string(kMaxVertices) + " vertices or " +
                      std::to_string(kMaxIndices) + " indices"};
      Color tint = Color::white();
      if (prim.material >= 0) {
        const auto& f = m_.materials[static_cast<size_t>(prim.material)].pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) tint = {float(f[0]), float(f[1]), float(f[2]), float(f[3])};
      }
      auto notFinite = [&](const char* what, size_t i) {
        return Refusal{where + ": " + what + " of vertex " + std::to_string(i) + " is not a finite number"};
      };
      for (size_t i = 0; i < pa.count; ++i) {
        float v[4];
        if (!ReadFloats(pa, i, v, 3)) throw notFinite("the position", i);
        Vector3 p3 = world.MultiplyPoint({v[0], v[1], v[2]});
        if (!(std::fabs(p3.x) <= kMaxCoordinate && std::fabs(p3.y) <= kMaxCoordinate &&
              std::fabs(p3.z) <= kMaxCoordinate))
          throw Refusal{where + ": vertex " + std::to_string(i) + " lies beyond " +
                        std::to_string(int(kMaxCoordinate)) + " m of the origin"};
        out_.vertices.push_back({p3.x, p3.y, -p3.z});
        if (hasNormals) {
          if (!ReadFloats(na, i, v, 3)) throw notFinite("the normal", i);
          Vector3 n = world.MultiplyVector({v[0], v[1], v[2]}).Normalized();
          out_.normals.push_back({n.x, n.y, -n.z});
        } else {
          out_.normals.push_back(Vector3::up());
        }
        if (hasUv) {
          if (!ReadFloats(ta, i, v, 2)) throw notFinite("the uv", i);
          out_.uv.push_back({v[0], 1.0f - v[1]});
        } else {
          out_.uv.push_back({});
        }
        Color c = tint;
        if (hasColors) {
          if (!ReadFloats(ca, i, v, 4)) throw notFinite("the colour", i);
          c = {c.r * v[0], c.g * v[1], c.b * v[2], c.a * v[3]};
        }
        out_.colors.push_back(c);
      }
      // Mirroring Z flips the winding: glTF's counter-clockwise fronts become our clockwise ones.
      uint32_t b = static_cast<uint32_t>(base);
      if (indexed) {
        for (size_t i = 0; i + 2 < ia.count; i += 3)
          for (size_t k = i; k < i + 3; ++k) {
            uint32_t index = ReadIndex(ia, k);
            if (index >= pa.count)
              throw Refusal{where + ".indices: index " + std::to_string(k) + " is " + std::to_string(index) +
                            ", past the " + std::to_string(pa.count) + " vertices"};
            out_.triangles.push_back(b + index);
          }
      } else {
        for (uint32_t i = 0; i + 2 < pa.count; i += 3)
          out_.triangles.insert(out_.triangles.end(), {b + i, b + i + 1, b + i + 2});
      }
      if (!hasNormals) out_.RecalculateNormals();
    }
  }

  static constexpr int kUnvisited = -2, kRoot = -1;
  const tinygltf::Model& m_;
  Mesh& out_;
  std::vector<int> parent_;  // per node: the parent it was placed under, kRoot, or kUnvisited
};

FileAccess AccessBeside(const std::string& path) {
  FileAccess access;
  std::error_code ec;
  access.root = fs::canonical(ContentRootPath(), ec);
  if (ec) throw Refusal{"the content folder " + ContentRootPath() + " cannot be found"};
  access.baseDir = fs::path(path).parent_path().string();
  return access;
}

// The model in a file's bytes, with the buffers and images it names read through the checked callbacks;
// throws the reason it cannot.
void ParseModel(const std::string& path, const std::vector<unsigned char>& bytes, tinygltf::Model* model) {
  FileAccess access = AccessBeside(path);
  access.model = model;
  bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
  size_t jsonAt = 0, jsonLength = bytes.size();
  if (binary) {
    CheckGlbLayout(bytes);
    jsonAt = 20, jsonLength = ReadU32(bytes, 12);
  }
  if (bytes.size() > kMaxFileBytes)
    throw Refusal{"larger than " + std::to_string(kMaxFileBytes >> 20) + " MB"};
  if (NestsTooDeep(bytes.data() + jsonAt, jsonLength))
    throw Refusal{"JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};

  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, &access});
  loader.SetImageLoader(&CheckImage, &access);
  std::string err, warn;
  bool ok = binary
                ? loader.LoadBinaryFromMemory(model, &err, &warn, bytes.data(),
                                              static_cast<unsigned>(bytes.size()), access.baseDir)
                : loader.LoadASCIIFromString(model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<unsigned>(bytes.size()), access.baseDir);
  if (!access.refused.empty())
    throw Refusal{"uri \"" + access.refused + "\" leads outside the content folder"};
  if (!access.imageError.empty()) throw Refusal{access.imageError};
  if (!ok) {
    // tinygltf ends each of its messages with a newline.
    std::string joined;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) joined += (joined.empty() ? "" : "; ") + line;
    throw Refusal{joined.empty() ? "not a glTF file" : joined};
  }
}

}  // namespace

std::shared_ptr<Mesh> ReadGltfMesh(const std::string& path, const std::vector<unsigned char>& bytes,
                                   std::string* error) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = path;
  try {
    tinygltf::Model model;
    ParseModel(path, bytes, &model);
    Reader(model, *mesh).Read();
    if (mesh->triangles.empty()) throw Refusal{"holds no triangles"};
  } catch (const Refusal& r) {
    *error = r.what;
    return nullptr;
  } catch (const std::exception& e) {  // tinygltf's JSON library throws on what its checks miss
    *error = e.what();
    return nullptr;
  }
  mesh->MarkChanged();
  return mesh;
}

std::shared_ptr<Mesh> LoadGltfMesh(const std::string& path) {
  static std::map<std::string, std::weak_ptr<Mesh>> cache;
  static std::set<std::string> refused;  // reported once each
  if (auto m = cache[path].lock()) return m;
  if (refused.count(path)) return nullptr;
  std::string error;
  std::shared_ptr<Mesh> mesh;
  try {
    FileAccess access = AccessBeside(path);
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(&bytes, &error, path, &access)) throw Refusal{error};
    mesh = ReadGltfMesh(path, bytes, &error);
  } catch (const Refusal& r) {
    error = r.what;
  }
  if (!mesh) {
    Log::Error("cannot read glTF ", path, ": ", error);
    refused.insert(path);
    return nullptr;
  }
  cache[path] = mesh;
  return mesh;
}

}  // namespace engine
