/*
 * Turns the bytes of a .gltf or .glb file into one Mesh in the engine's own frame, or into an
 * error text. LoadGltfMesh reads the file and caches the result; ReadGltfMesh parses with
 * tinygltf, whose file and image requests come back through callbacks sharing one FileAccess, and
 * then hands the model to Reader. Reader checks the references between objects before following
 * them, walks the node tree, appends vertices and gathers triangles by material, and writes the
 * index list and parts at the end. A fault is thrown as a Refusal and caught in the two entry
 * functions; lesser matters are collected as notes.
 */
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
// 4,194,304 vertices allow 12,582,912 indices. Both limits are applied to single accessors in
// Locate and again to the running totals in AddPrimitive, since a mesh placed by several nodes
// adds its vertices each time.
constexpr size_t kMaxIndices = 3 * kMaxVertices;
// Metres from the mesh origin; farther vertices are corrupt data that would break bounds and culling.
constexpr float kMaxCoordinate = 1e6f;

// A reason to refuse the file; names the place in the glTF.
struct Refusal {
  // Does not include the file's path, which LoadGltfMesh puts in front when it logs.
  std::string what;
};

std::string Item(const char* array, size_t index) {
  return std::string(array) + "[" + std::to_string(index) + "]";
}

// What the file-system callbacks need: every path tinygltf asks for must lie inside the content folder.
struct FileAccess {
  // Resolve compares it with canonical paths, so it has to be canonical too.
  fs::path root;        // canonical
  std::string baseDir;  // the folder of the file being read, as tinygltf joins it to uris
  std::string refused;  // the first path refused for leading outside the root
  // Lets KeepImage look up an image's buffer view and buffer while the parse is still running. It
  // stays null in LoadGltfMesh, which uses its FileAccess only to read the main file.
  const tinygltf::Model* model = nullptr;
  std::string imageError;

  // The real location of `path` (symlinks followed) when it is a regular file inside the root.
  bool Resolve(const std::string& path, fs::path* real) {
    std::error_code ec;
    // canonical follows symlinks and "..", and fails for a path that does not exist, so the
    // comparison with the root is made on the file's real location. A failure here does not touch
    // refused, which is how ReadWholeFile tells a missing file from one outside the root.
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
    // With a baseDir of "a/b", "a/b/tex.png" becomes "tex.png". Only the first prefix that matches
    // is removed.
    for (const std::string& prefix : {baseDir.empty() ? std::string() : baseDir + "/", std::string("./")})
      if (!prefix.empty() && path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
    return path;
  }
};

// Serves tinygltf as a callback and LoadGltfMesh directly for the main file. user must point to a
// FileAccess; err may be null.
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  auto& access = *static_cast<FileAccess*>(user);
  fs::path real;
  if (!access.Resolve(path, &real)) {
    if (err) *err = access.refused.empty() ? "no such file" : "leads outside the content folder";
    return false;
  }
  std::error_code ec;
  uintmax_t size = fs::file_size(real, ec);
  // The size is checked before the buffer is resized, so an oversized file costs no memory.
  // Exactly 256 MB still passes. ec is looked at first, because size means nothing after a
  // failure.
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

// A file outside the root counts as absent here, but Resolve still records it, so ParseModel can
// name it.
bool FileExists(const std::string& path, void* user) {
  fs::path real;
  return static_cast<FileAccess*>(user)->Resolve(path, &real);
}

std::string ExpandFilePath(const std::string& path, void*) { return path; }  // no shell expansion

bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "meshes are never written";
  return false;
}

// Images are kept as the file holds them and decoded only when a material draws them; their headers
// still have to fit the limit and their bytes their buffer (tinygltf hands over a view's bytes without
// checking the view's length).
bool KeepImage(tinygltf::Image* image, int index, std::string* err, std::string*, int, int,
               const unsigned char* bytes, int size, void* user) {
  auto& access = *static_cast<FileAccess*>(user);
  std::string where = Item("images", static_cast<size_t>(index));
  if (image->bufferView >= 0) {
    const auto& view = access.model->bufferViews[static_cast<size_t>(image->bufferView)];
    size_t length = access.model->buffers[static_cast<size_t>(view.buffer)].data.size();
    // Written as a subtraction after the first test, so that the sum of two huge values cannot
    // wrap: with a buffer of 100 bytes and an offset of 90, a length of 10 passes and 11 is
    // refused.
    if (view.byteOffset > length || view.byteLength > length - view.byteOffset) {
      access.imageError =
          where + ": buffer view " + std::to_string(image->bufferView) + " runs past its buffer";
      if (err) *err += access.imageError;
      return false;
    }
  }
  int width = 0, height = 0;
  // An image whose size cannot be read from its header is kept at this point. TextureOf refuses it
  // later if a material in use needs it and it does not decode.
  if (size > 0 && Texture2D::ReadImageSize(bytes, static_cast<size_t>(size), &width, &height) &&
      !Texture2D::SizeAllowed(width, height)) {
    access.imageError = where + ": " + Texture2D::SizeRefusal(width, height);
    if (err) *err += access.imageError;
    return false;
  }
  image->image.assign(bytes, bytes + std::max(size, 0));
  // Marks the bytes as still encoded. TextureOf passes them to Texture2D::Decode.
  image->as_is = true;
  return true;
}

// JSON nesting deeper than any glTF needs, counted outside strings.
bool NestsTooDeep(const unsigned char* text, size_t size) {
  // Counted over the raw bytes before tinygltf sees them. Brackets inside strings do not count,
  // and a backslash skips the byte after it, so that an escaped quote does not end the string
  // early.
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
      // 64 open brackets pass and the 65th is refused.
      if (++depth > kMaxJsonDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// memcpy is used because the position need not be aligned. The caller has to make sure that at + 4
// lies within bytes.
uint32_t ReadU32(const std::vector<unsigned char>& bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;  // little-endian, as the format and every target are
}

// The chunk layout of a .glb; tinygltf lets a BIN chunk run 8 bytes past the file's end.
void CheckGlbLayout(const std::vector<unsigned char>& bytes) {
  // 20 bytes are the 12 of the file header and the 8 of the first chunk's header, so the reads at
  // 8, 12 and 16 are in range once this has passed.
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0)
    throw Refusal{"not a binary glTF (no glTF header)"};
  uint64_t length = ReadU32(bytes, 8), jsonLength = ReadU32(bytes, 12);
  // A file longer than its header says is accepted. The tests below compare with length, which
  // from here on is no larger than the file.
  if (length > bytes.size())
    throw Refusal{"header says " + std::to_string(length) + " bytes, the file holds " +
                  std::to_string(bytes.size())};
  // The sums are 64-bit, so a jsonLength near the 32-bit maximum cannot wrap round to a small
  // number and pass.
  if (ReadU32(bytes, 16) != 0x4E4F534A || 20 + jsonLength > length)
    throw Refusal{"the JSON chunk (" + std::to_string(jsonLength) + " bytes) does not fit the file"};
  uint64_t bin = 20 + jsonLength;
  // A jsonLength of 100 puts the next chunk at 120. A length of 120 then means that there is none,
  // while 121 to 127 leave no room for its 8-byte header.
  if (bin == length) return;
  if (bin + 8 > length) throw Refusal{"the chunk after the JSON has no complete header"};
  uint64_t binLength = ReadU32(bytes, static_cast<size_t>(bin));
  if (bin + 8 + binLength > length)
    throw Refusal{"the BIN chunk (" + std::to_string(binLength) + " bytes) runs past the end of the file"};
}

// What an attribute may hold: glTF's own types and component types for the attributes we read, with
// the integer forms of mesh quantization.
enum class Role { Position, Normal, TexCoord, Color, Indices };

// Goes into the message when Fits says no, so the two must list the same types.
const char* RoleName(Role role) {
  switch (role) {
    case Role::Position: return "positions (VEC3 of FLOAT, BYTE, UNSIGNED_BYTE, SHORT or UNSIGNED_SHORT)";
    case Role::Normal: return "normals (VEC3 of FLOAT, or of normalized BYTE or SHORT)";
    case Role::TexCoord: return "uvs (VEC2 of FLOAT, BYTE, UNSIGNED_BYTE, SHORT or UNSIGNED_SHORT)";
    case Role::Color:
      return "colours (VEC3 or VEC4 of FLOAT, or of normalized UNSIGNED_BYTE or UNSIGNED_SHORT)";
    case Role::Indices: return "indices (SCALAR of UNSIGNED_BYTE, UNSIGNED_SHORT or UNSIGNED_INT)";
  }
  return "";
}

// Decides which layouts the later code gets to see. ReadFloats treats what is left after its cases
// as UNSIGNED_SHORT, and ReadIndex treats what is left as UNSIGNED_INT, so a component type
// admitted here needs its case there as well.
bool Fits(Role role, int type, int ct, bool normalized) {
  bool floats = ct == TINYGLTF_COMPONENT_TYPE_FLOAT;
  bool small = ct == TINYGLTF_COMPONENT_TYPE_BYTE || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
               ct == TINYGLTF_COMPONENT_TYPE_SHORT || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
  bool unsignedSmall =
      ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
  switch (role) {
    case Role::Position: return type == TINYGLTF_TYPE_VEC3 && (floats || small);
    case Role::Normal:
      return type == TINYGLTF_TYPE_VEC3 && (floats || (normalized && (ct == TINYGLTF_COMPONENT_TYPE_BYTE ||
                                                                      ct == TINYGLTF_COMPONENT_TYPE_SHORT)));
    case Role::TexCoord: return type == TINYGLTF_TYPE_VEC2 && (floats || small);
    case Role::Color:
      return (type == TINYGLTF_TYPE_VEC3 || type == TINYGLTF_TYPE_VEC4) &&
             (floats || (normalized && unsignedSmall));
    case Role::Indices:
      return type == TINYGLTF_TYPE_SCALAR && !normalized &&
             (unsignedSmall || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
  }
  return false;
}

// Gives texts like "VEC3 of normalized SHORT". A code in neither table becomes "?", so a message
// can be built even for a damaged accessor.
std::string TypeName(int type, int componentType, bool normalized) {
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
  return std::string(t == types.end() ? "?" : t->second) + " of " + (normalized ? "normalized " : "") +
         (c == components.end() ? "?" : c->second);
}

// An accessor's elements: where they lie in a buffer, or in a dense copy made for a sparse accessor or
// one without a buffer view.
struct Elements {
  // Points into the model's buffer or into dense, so an Elements must not be used after the model
  // is gone.
  const unsigned char* first = nullptr;
  size_t stride = 0;
  size_t count = 0;
  int components = 0;
  int componentType = 0;
  bool normalized = false;
  // Owns the bytes that first points to when a copy was made, and is empty otherwise. Copies of an
  // Elements share it, so their first stays valid.
  std::shared_ptr<std::vector<unsigned char>> dense;
};

// A unit vector along v however short it is (a millimetre-scale face has a cross product far below
// Normalized()'s threshold); `fallback` for a zero or broken one.
Vector3 Unit(Vector3 v, Vector3 fallback) {
  // Doubles keep the squares from vanishing: a component of 1e-25 squares to 1e-50, which a float
  // would round to zero.
  double x = v.x, y = v.y, z = v.z, length = std::sqrt(x * x + y * y + z * z);
  if (!(length > 0) || !std::isfinite(length)) return fallback;
  return {float(x / length), float(y / length), float(z / length)};
}

// glTF's frame is right-handed with the model's front towards +Z and its right towards -X; ours is
// left-handed with forward +Z and right +X. Mirroring X takes one to the other and keeps up and front.
Vector3 ToOurFrame(Vector3 v) { return {-v.x, v.y, v.z}; }

// How a node's world matrix moves points, normals and faces, in glTF's frame.
struct Placement {
  Matrix4x4 world;
  Vector3 normalColumns[3];  // the columns of the inverse transpose, up to the determinant's magnitude
  bool keepsWinding;         // together with the mirror into our frame
  explicit Placement(const Matrix4x4& m) : world(m) {
    Vector3 a(m.m[0][0], m.m[0][1], m.m[0][2]), b(m.m[1][0], m.m[1][1], m.m[1][2]),
        c(m.m[2][0], m.m[2][1], m.m[2][2]);
    // Normals go through the inverse transpose so that they stay at right angles to the surface
    // under uneven scale. Its columns are the cross products below divided by det; as Unit
    // discards the length, only det's sign is needed. A scale of 2 along x gives the columns
    // (1,0,0), (0,2,0) and (0,0,2), so a normal (1,1,0) becomes (1,2,0) before it is brought to
    // unit length.
    float det = Vector3::Dot(a, Vector3::Cross(b, c));
    float sign = det < 0 ? -1.0f : 1.0f;
    normalColumns[0] = Vector3::Cross(b, c) * sign;
    normalColumns[1] = Vector3::Cross(c, a) * sign;
    normalColumns[2] = Vector3::Cross(a, b) * sign;
    // A counter-clockwise glTF front stays one through a positive determinant; the mirror into our
    // frame reverses it once more, so a mirrored node (negative determinant) needs no change.
    keepsWinding = det < 0;
  }
  Vector3 Point(Vector3 p) const { return ToOurFrame(world.MultiplyPoint(p)); }
  // A node flattened by a zero scale can leave a normal without direction. Unit then gives the up
  // vector, which the mirror into our frame does not change.
  Vector3 Normal(Vector3 n) const {
    return ToOurFrame(
        Unit(normalColumns[0] * n.x + normalColumns[1] * n.y + normalColumns[2] * n.z, Vector3::up()));
  }
};

// Meant for one model and one mesh. Read keeps its order because the tree walk indexes the model's
// arrays unchecked and relies on CheckReferences, and because Finish needs the buckets of every
// primitive. The model, mesh and notes are held by reference and must outlive it. After a Refusal
// the mesh may be half filled and has to be dropped, as ReadGltfMesh does.
class Reader {
 public:
  Reader(const tinygltf::Model& model, Mesh& out, std::vector<std::string>& notes)
      : m_(model), out_(out), notes_(notes) {}

  void Read() {
    CheckReferences();
    CheckExtensions();
    for (const auto& [root, where] : Roots()) AddTree(root, where);
    Finish();
  }

 private:
  // -1 is tinygltf's value for a reference the file leaves out, and passes where optional is true.
  // Lists such as children and attributes pass false, so a -1 in them is refused. With 3 items, 0
  // to 2 pass.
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
    for (size_t i = 0; i < m_.accessors.size(); ++i) {
      const auto& acc = m_.accessors[i];
      std::string where = Item("accessors", i);
      CheckIndex(acc.bufferView, m_.bufferViews, "buffer view", where + ".bufferView");
      // The sparse view indices count only when isSparse is set, and then both views have to
      // exist.
      if (acc.sparse.isSparse) {
        CheckIndex(acc.sparse.indices.bufferView, m_.bufferViews, "buffer view",
                   where + ".sparse.indices.bufferView", false);
        CheckIndex(acc.sparse.values.bufferView, m_.bufferViews, "buffer view",
                   where + ".sparse.values.bufferView", false);
      }
    }
    for (size_t i = 0; i < m_.bufferViews.size(); ++i) {
      const auto& view = m_.bufferViews[i];
      std::string where = Item("bufferViews", i);
      CheckIndex(view.buffer, m_.buffers, "buffer", where + ".buffer", false);
      size_t length = m_.buffers[static_cast<size_t>(view.buffer)].data.size();
      // Locate and SparseSpan compare only with the view's byteLength, so this test is what keeps
      // them inside the buffer. The offset is checked first so that the subtraction cannot wrap.
      if (view.byteOffset > length || view.byteLength > length - view.byteOffset)
        throw Refusal{where + ": " + std::to_string(view.byteLength) + " bytes from offset " +
                      std::to_string(view.byteOffset) + " run past buffer " + std::to_string(view.buffer) +
                      " (" + std::to_string(length) + " bytes)"};
    }
  }

  // A file that requires an extension must not be drawn by a reader that lacks it.
  void CheckExtensions() const {
    // Extensions that a file uses but does not require are let through. KHR_mesh_quantization is
    // accepted because Fits and ReadFloats handle its integer positions, normals and uvs.
    for (const std::string& name : m_.extensionsRequired)
      if (name != "KHR_mesh_quantization")
        throw Refusal{"extensionsRequired: \"" + name + "\" is not an extension this loader reads"};
  }

  // Tests each value as a float, because NodeMatrix casts to float: 1e39 is finite as a double but
  // not as a float.
  static void CheckTransform(const tinygltf::Node& node, const std::string& where) {
    for (const auto* values : {&node.matrix, &node.translation, &node.rotation, &node.scale})
      for (double v : *values)
        if (!std::isfinite(static_cast<float>(v)))
          throw Refusal{Log::Concat(where, ": transform value ", v, " is beyond a float")};
  }

  // The default scene's nodes (the first scene when none is named); without scenes, every node that is
  // nobody's child.
  std::vector<std::pair<int, std::string>> Roots() const {
    std::vector<std::pair<int, std::string>> roots;
    // A missing scene index falls back to scene 0. In a file without scenes the test below fails
    // even for 0, and the roots are worked out from the children.
    int scene = m_.defaultScene >= 0 ? m_.defaultScene : 0;
    if (scene < static_cast<int>(m_.scenes.size())) {
      for (int n : m_.scenes[static_cast<size_t>(scene)].nodes)
        roots.emplace_back(n, Item("scenes", static_cast<size_t>(scene)) + ".nodes");
      return roots;
    }
    // A node stays a root unless some node lists it as a child. If all nodes are children, as in a
    // pure cycle, the result is empty and ReadGltfMesh refuses the file for holding no triangles.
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
    // Filled for the first root and kept for the later ones, so that a node reached from two roots
    // is noticed.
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
      // The root is level 1, so 128 levels pass and a node on level 129 is refused.
      if (v.depth > kMaxNodeDepth)
        throw Refusal{place + ": deeper than " + std::to_string(kMaxNodeDepth) + " levels of nodes"};
      const tinygltf::Node& node = m_.nodes[static_cast<size_t>(v.node)];
      // The parent stands on the left: a point is moved by the node's own matrix first and then by
      // those above it.
      Matrix4x4 world = v.parentWorld * NodeMatrix(node);
      if (node.mesh >= 0) AddMesh(node.mesh, Placement(world));
      // Pushed in reverse because the stack hands back the last one first: children 4 and 7 are
      // pushed as 7, 4 and visited as 4, 7. This order decides the order of the vertices and of
      // the material parts in the mesh.
      for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) {
        size_t child = static_cast<size_t>(*c);
        if (parent_[child] != kUnvisited) {
          bool cycle = false;
          // Climbs from the current node to its root, whose parent_ of -1 ends the loop. Meeting
          // the refused child on the way means that it is an ancestor: with 0 above 1 above 2, and
          // 2 listing 0 as a child, the climb 2, 1, 0 finds it.
          for (int a = v.node; a >= 0; a = parent_[static_cast<size_t>(a)]) cycle = cycle || a == *c;
          throw Refusal{place + ".children: node " + std::to_string(*c) +
                        (cycle ? " is its own ancestor (a cycle)" : " already has another parent")};
        }
        // Set when the child is pushed, not when it is visited, so a child that one node lists
        // twice is caught as well.
        parent_[child] = v.node;
        stack.push_back({*c, world, v.depth + 1});
      }
    }
  }

  // The node's matrix, or its translation × rotation × scale.
  static Matrix4x4 NodeMatrix(const tinygltf::Node& node) {
    Matrix4x4 m;
    // A full matrix takes precedence over translation, rotation and scale. glTF stores it column
    // by column and m is indexed by column, then row, so value 12 lands in m[3][0], the x of the
    // translation.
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
    // Normalised so that a rotation stored slightly off unit length does not bring in a scale of
    // its own.
    if (node.rotation.size() == 4)
      q = Quaternion(float(node.rotation[0]), float(node.rotation[1]), float(node.rotation[2]),
                     float(node.rotation[3]))
              .Normalized();
    return Matrix4x4::TRS(t, q, s);
  }

  // Where accessor `index`'s elements lie, once its type fits `role`, its count stays within `maxCount`
  // and every element it reads lies inside its buffer views (and so, checked before, inside the buffers).
  Elements Locate(int index, Role role, size_t maxCount, const std::string& where) const {
    const tinygltf::Accessor& acc = m_.accessors[static_cast<size_t>(index)];
    std::string place = where + " (" + Item("accessors", static_cast<size_t>(index)) + ")";
    int type = acc.type, ct = acc.componentType;
    // Has to come before the sizes are computed: for codes it does not know, tinygltf returns -1,
    // which would make elementSize meaningless.
    if (!Fits(role, type, ct, acc.normalized))
      throw Refusal{place + ": " + TypeName(type, ct, acc.normalized) + " does not fit " + RoleName(role)};
    size_t elementSize = static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type)) *
                                             tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(ct)));
    Elements e;
    e.count = acc.count;
    e.components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type));
    e.componentType = ct;
    e.normalized = acc.normalized;
    if (acc.bufferView >= 0) {
      const tinygltf::BufferView& view = m_.bufferViews[static_cast<size_t>(acc.bufferView)];
      // A byteStride of 0 means tightly packed. Interleaved vertices have a larger one: VEC3
      // positions of FLOAT take 12 bytes and may start 32 apart. Three of them then need 2 * 32 +
      // 12 = 76 bytes, since the last needs no full stride. Indices have to be packed.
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
      e.first = m_.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset + acc.byteOffset;
      e.stride = stride;
    }
    // Must stay ahead of the allocation below: without a buffer view nothing else bounds count,
    // and a tiny file could ask for any amount of zeros.
    if (acc.count > maxCount)
      throw Refusal{place + ": " + std::to_string(acc.count) + " elements, more than the " +
                    std::to_string(maxCount) + " a mesh may hold"};
    if (acc.bufferView < 0 || acc.sparse.isSparse) {
      // Without a view every element starts as zeros; a sparse accessor then replaces some.
      auto dense = std::make_shared<std::vector<unsigned char>>(acc.count * elementSize);
      // Copied one by one, because the view may be interleaved while the copy is packed. Without a
      // view first is still null and the zeros stay.
      if (e.first)
        for (size_t i = 0; i < acc.count; ++i)
          std::memcpy(dense->data() + i * elementSize, e.first + i * e.stride, elementSize);
      if (acc.sparse.isSparse) ApplySparse(acc, elementSize, *dense, place);
      e.dense = dense;
      // Changed only now, since the copying above still reads through the old pointer and stride.
      e.first = dense->data();
      e.stride = elementSize;
    }
    return e;
  }

  // `bytes` from `offset` of a view named by a sparse accessor.
  const unsigned char* SparseSpan(int viewIndex, int offset, size_t bytes, const std::string& where) const {
    const tinygltf::BufferView& view = m_.bufferViews[static_cast<size_t>(viewIndex)];
    if (offset < 0 || static_cast<size_t>(offset) > view.byteLength ||
        bytes > view.byteLength - static_cast<size_t>(offset))
      throw Refusal{where + ": " + std::to_string(bytes) + " bytes from offset " + std::to_string(offset) +
                    " run past buffer view " + std::to_string(viewIndex) + " (" +
                    std::to_string(view.byteLength) + " bytes)"};
    return m_.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset + offset;
  }

  // Overwrites chosen elements of the dense copy, which must hold acc.count elements of
  // elementSize bytes; the test of each index against acc.count keeps the memcpy inside it. With
  // 12-byte elements, a first sparse index of 5 sends the first 12 bytes of values to offset 60.
  void ApplySparse(const tinygltf::Accessor& acc, size_t elementSize, std::vector<unsigned char>& dense,
                   const std::string& place) const {
    const auto& sparse = acc.sparse;
    if (sparse.count < 1 || static_cast<size_t>(sparse.count) > acc.count)
      throw Refusal{place + ": sparse count " + std::to_string(sparse.count) + " is outside 1.." +
                    std::to_string(acc.count)};
    int ct = sparse.indices.componentType;
    if (ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
      throw Refusal{place + ": sparse indices of " + TypeName(TINYGLTF_TYPE_SCALAR, ct, false) +
                    " are not UNSIGNED_BYTE, UNSIGNED_SHORT or UNSIGNED_INT"};
    size_t count = static_cast<size_t>(sparse.count);
    Elements indices;
    indices.componentType = ct;
    indices.stride = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(ct)));
    indices.first = SparseSpan(sparse.indices.bufferView, sparse.indices.byteOffset, count * indices.stride,
                               place + ".sparse.indices");
    // The values have the accessor's own type and lie packed, one for each sparse index.
    const unsigned char* values = SparseSpan(sparse.values.bufferView, sparse.values.byteOffset,
                                             count * elementSize, place + ".sparse.values");
    for (size_t k = 0; k < count; ++k) {
      uint32_t at = ReadIndex(indices, k);
      if (at >= acc.count)
        throw Refusal{place + ": sparse index " + std::to_string(k) + " is " + std::to_string(at) +
                      ", past the " + std::to_string(acc.count) + " elements"};
      // glTF asks for strictly rising indices, so no element is replaced twice: 2, 5, 5 is refused
      // at k = 2.
      if (k > 0 && at <= ReadIndex(indices, k - 1))
        throw Refusal{place + ": sparse index " + std::to_string(k) + " is " + std::to_string(at) +
                      ", not above the one before"};
      std::memcpy(dense.data() + at * elementSize, values + k * elementSize, elementSize);
    }
  }

  // Element i as up to 4 floats, integers normalised where the accessor says so: missing components 0,
  // a missing alpha 1.
  static bool ReadFloats(const Elements& e, size_t i, float* out, int n) {
    // The result is false only for a FLOAT that is infinite or not a number. n may exceed the
    // element's own components: a VEC3 colour read with n = 4 gets alpha 1. out needs room for n
    // floats.
    const unsigned char* p = e.first + e.stride * i;
    for (int c = 0; c < n; ++c) {
      if (c >= e.components) {
        out[c] = c == 3 ? 1.0f : 0.0f;
        continue;
      }
      switch (e.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
          std::memcpy(&out[c], p + 4 * c, 4);
          if (!std::isfinite(out[c])) return false;
          break;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
          float v = static_cast<float>(static_cast<int8_t>(p[c]));
          // A signed byte runs from -128 to 127: 127 gives 1, while -128 gives about -1.008 and is
          // raised to -1. Shorts work the same way with 32767.
          out[c] = e.normalized ? std::max(v / 127.0f, -1.0f) : v;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[c] = e.normalized ? p[c] / 255.0f : p[c]; break;
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
          int16_t v;
          std::memcpy(&v, p + 2 * c, 2);
          out[c] = e.normalized ? std::max(v / 32767.0f, -1.0f) : float(v);
          break;
        }
        // UNSIGNED_SHORT is what is left, as Fits admits no other component type for the roles
        // read here.
        default: {
          uint16_t v;
          std::memcpy(&v, p + 2 * c, 2);
          out[c] = e.normalized ? v / 65535.0f : float(v);
        }
      }
    }
    return true;
  }

  // Reads mesh indices and sparse indices alike. Both callers limit the component type to the
  // three unsigned ones first, so the last case is UNSIGNED_INT. i is not checked here and must be
  // below the element count.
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

  // Runs again for each node that uses the mesh, so its vertices are copied under every placement
  // instead of being shared.
  void AddMesh(int meshIndex, const Placement& placement) {
    const auto& mesh = m_.meshes[static_cast<size_t>(meshIndex)];
    for (size_t p = 0; p < mesh.primitives.size(); ++p) AddPrimitive(meshIndex, p, placement);
  }

  // The triangle list of a primitive's vertex order, in glTF's winding: strips and fans unrolled so each
  // triangle keeps the orientation of the first.
  static std::vector<uint32_t> Triangles(int mode, const std::vector<uint32_t>& order) {
    std::vector<uint32_t> out;
    size_t n = order.size();
    if (mode == TINYGLTF_MODE_TRIANGLES) {
      // Drops an incomplete last triangle: 8 vertices give 6 indices. AddPrimitive leaves a note
      // about the rest.
      out.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n - n % 3));
      return out;
    }
    // With 0 or 1 vertices, n - 2 would wrap round and ask for a huge reserve.
    if (n < 3) return out;
    out.reserve(3 * (n - 2));
    for (size_t i = 0; i + 2 < n; ++i) {
      uint32_t a, b, c;
      // Every second triangle of a strip runs the other way round, so its last two corners are
      // exchanged: i = 0 gives vertices 0, 1, 2 and i = 1 gives 1, 3, 2. Without this, half the
      // strip would face backwards. A fan puts its shared vertex last: i = 0 gives 1, 2, 0.
      if (mode == TINYGLTF_MODE_TRIANGLE_STRIP)
        a = order[i], b = order[i + 1 + i % 2], c = order[i + 2 - i % 2];
      else
        a = order[i + 1], b = order[i + 2], c = order[0];
      // Strips join their runs with repeated vertices: those triangles cover nothing.
      if (a == b || b == c || a == c) continue;
      out.insert(out.end(), {a, b, c});
    }
    return out;
  }

  void AddPrimitive(int meshIndex, size_t p, const Placement& placement) {
    const auto& prim = m_.meshes[static_cast<size_t>(meshIndex)].primitives[p];
    std::string where = Item("meshes", static_cast<size_t>(meshIndex)) + "." + Item("primitives", p);
    // -1 stands for no mode given, for which glTF's default is triangles.
    int mode = prim.mode == -1 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
    // Relies on glTF's numbering, with POINTS to LINE_STRIP as 0 to 3 and the triangle modes as 4
    // to 6. The place goes into a set, so a mesh used by several nodes is counted once in the
    // summary.
    if (mode >= TINYGLTF_MODE_POINTS && mode <= TINYGLTF_MODE_LINE_STRIP) {
      skippedLines_.insert(where);
      return;
    }
    if (mode < TINYGLTF_MODE_TRIANGLES || mode > TINYGLTF_MODE_TRIANGLE_FAN)
      throw Refusal{where + ": mode " + std::to_string(mode) + " is not a glTF primitive mode"};
    auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) {
      skippedEmpty_.insert(where);
      return;
    }
    Elements pa = Locate(pos->second, Role::Position, kMaxVertices, where + ".attributes.POSITION");
    // The base colour texture says which TEXCOORD set it uses, and only that set is read into the
    // mesh. Without such a texture it is set 0.
    int uvSet = 0;
    if (prim.material >= 0) {
      const auto& info =
          m_.materials[static_cast<size_t>(prim.material)].pbrMetallicRoughness.baseColorTexture;
      if (info.index >= 0) uvSet = info.texCoord;
    }
    auto attr = [&](const std::string& name, Role role, Elements* e) {
      // A missing attribute is no fault: the result is false and the caller uses a default. One
      // that is present must have exactly as many elements as there are positions, since all of
      // them are read with the same vertex number.
      auto it = prim.attributes.find(name);
      if (it == prim.attributes.end()) return false;
      std::string at = where + ".attributes." + name;
      *e = Locate(it->second, role, kMaxVertices, at);
      if (e->count != pa.count)
        throw Refusal{at + ": " + std::to_string(e->count) + " elements for " + std::to_string(pa.count) +
                      " positions"};
      return true;
    };
    Elements na, ta, ca;
    bool hasNormals = attr("NORMAL", Role::Normal, &na);
    bool hasUv = attr("TEXCOORD_" + std::to_string(uvSet), Role::TexCoord, &ta);
    bool hasColors = attr("COLOR_0", Role::Color, &ca);

    // The vertex order: the indices, checked against the vertices, or the vertices as they come.
    std::vector<uint32_t> order;
    if (prim.indices >= 0) {
      Elements ia = Locate(prim.indices, Role::Indices, kMaxIndices, where + ".indices");
      order.resize(ia.count);
      for (size_t k = 0; k < ia.count; ++k) {
        order[k] = ReadIndex(ia, k);
        // Checked once here, because the code below uses these numbers unchecked to index the
        // positions, uvs and colours.
        if (order[k] >= pa.count)
          throw Refusal{where + ".indices: index " + std::to_string(k) + " is " + std::to_string(order[k]) +
                        ", past the " + std::to_string(pa.count) + " vertices"};
      }
    } else {
      order.resize(pa.count);
      for (size_t k = 0; k < pa.count; ++k) order[k] = static_cast<uint32_t>(k);
    }
    size_t n = order.size();
    // Tested before Triangles allocates its list. A strip or fan of n vertices makes at most n - 2
    // triangles, so 10 vertices count as 24 indices. indexCount_ stays within kMaxIndices, so the
    // subtraction cannot wrap.
    if ((mode == TINYGLTF_MODE_TRIANGLES ? n : 3 * (n < 2 ? 0 : n - 2)) > kMaxIndices - indexCount_)
      throw Refusal{where + ": the mesh grows past " + std::to_string(kMaxIndices) + " indices"};
    std::vector<uint32_t> triangles = Triangles(mode, order);
    if (mode == TINYGLTF_MODE_TRIANGLES && order.size() % 3)
      notes_.push_back(where + ": " + std::to_string(order.size() % 3) +
                       " vertices after the last whole triangle left out");
    // Exchanging two corners reverses a triangle. This has to happen before the flat normals are
    // computed, as they follow from the order of the corners.
    if (!placement.keepsWinding)
      for (size_t i = 0; i + 2 < triangles.size(); i += 3) std::swap(triangles[i + 1], triangles[i + 2]);

    // Without normals each triangle gets its own three vertices with its face's normal (flat shading).
    size_t newVertices = hasNormals ? pa.count : triangles.size();
    if (newVertices > kMaxVertices - out_.vertices.size() || triangles.size() > kMaxIndices - indexCount_)
      throw Refusal{where + ": the mesh grows past " + std::to_string(kMaxVertices) + " vertices or " +
                    std::to_string(kMaxIndices) + " indices"};

    auto notFinite = [&](const char* what, size_t i) {
      return Refusal{where + ": " + what + " of vertex " + std::to_string(i) + " is not a finite number"};
    };
    // Each source vertex is converted once into these lists and emitted from them, since flat
    // shading may need the same vertex for several triangles.
    std::vector<Vector3> positions(pa.count), normals(hasNormals ? pa.count : 0);
    std::vector<Vector2> uvs(pa.count);
    std::vector<Color> colours(pa.count, Color::white());
    for (size_t i = 0; i < pa.count; ++i) {
      float v[4];
      if (!ReadFloats(pa, i, v, 3)) throw notFinite("the position", i);
      Vector3 p3 = placement.Point({v[0], v[1], v[2]});
      // Written as a negated <= so that a NaN, which fails every comparison, is refused too. The
      // matrix can produce one, or an infinity, even from finite input.
      if (!(std::fabs(p3.x) <= kMaxCoordinate && std::fabs(p3.y) <= kMaxCoordinate &&
            std::fabs(p3.z) <= kMaxCoordinate))
        throw Refusal{where + ": vertex " + std::to_string(i) + " lies beyond " +
                      std::to_string(int(kMaxCoordinate)) + " m of the origin"};
      positions[i] = p3;
      if (hasNormals) {
        if (!ReadFloats(na, i, v, 3)) throw notFinite("the normal", i);
        normals[i] = placement.Normal({v[0], v[1], v[2]});
      }
      if (hasUv) {
        if (!ReadFloats(ta, i, v, 2)) throw notFinite("the uv", i);
        uvs[i] = {v[0], 1.0f - v[1]};  // glTF's v runs down the image, ours up
      }
      if (hasColors) {
        if (!ReadFloats(ca, i, v, 4)) throw notFinite("the colour", i);
        colours[i] = {v[0], v[1], v[2], v[3]};
      }
    }
    // One coloured primitive is enough to keep colours for the whole mesh; vertices of the others
    // are white.
    anyColours_ = anyColours_ || hasColors;

    // Another call of Bucket may move the elements of buckets_, so this reference must not be used
    // after one.
    std::vector<uint32_t>& bucket = Bucket(prim.material);
    // The file's indices count from the primitive's own first vertex. base shifts them to where
    // its vertices begin in the mesh: with 100 vertices already there, index 2 becomes 102.
    uint32_t base = static_cast<uint32_t>(out_.vertices.size());
    auto emit = [&](size_t i, Vector3 normal) {
      out_.vertices.push_back(positions[i]);
      out_.normals.push_back(normal);
      out_.uv.push_back(uvs[i]);
      out_.colors.push_back(colours[i]);
    };
    if (hasNormals) {
      for (size_t i = 0; i < pa.count; ++i) emit(i, normals[i]);
      for (uint32_t t : triangles) bucket.push_back(base + t);
    } else {
      for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        Vector3 a = positions[triangles[i]], b = positions[triangles[i + 1]], c = positions[triangles[i + 2]];
        // A triangle without area, such as three points on a line, has no direction and gets the
        // up vector.
        Vector3 face = Unit(Vector3::Cross(b - a, c - a), Vector3::up());
        for (size_t k = 0; k < 3; ++k) {
          emit(triangles[i + k], face);
          // Vertices are emitted in triangle order here, so corner k of the triangle at i is the
          // new vertex i + k and not triangles[i + k].
          bucket.push_back(base + static_cast<uint32_t>(i + k));
        }
      }
    }
    indexCount_ += triangles.size();
  }

  // The triangles of one material, gathered from every primitive that uses it, so a mesh draws once
  // per material.
  std::vector<uint32_t>& Bucket(int material) {
    for (auto& [m, indices] : buckets_)
      if (m == material) return indices;
    buckets_.push_back({material, {}});
    return buckets_.back().second;
  }

  // Lays the buckets end to end in the index list and makes one part of each: buckets of 36 and 12
  // indices give parts that start at 0 and 36. A bucket can be empty when all its triangles had
  // repeated corners; it is passed over, and its material is not read.
  void Finish() {
    for (auto& [material, indices] : buckets_) {
      if (indices.empty()) continue;
      MeshPart part;
      part.firstIndex = static_cast<uint32_t>(out_.triangles.size());
      part.indexCount = static_cast<uint32_t>(indices.size());
      part.surface = SurfaceOf(material);
      out_.triangles.insert(out_.triangles.end(), indices.begin(), indices.end());
      out_.parts.push_back(std::move(part));
    }
    if (!anyColours_) out_.colors.clear();
    auto summary = [&](const std::set<std::string>& places, const char* what) {
      if (places.empty()) return;
      std::string line = "skipped " + std::to_string(places.size()) + " " + what + " (";
      size_t shown = 0;
      for (const std::string& place : places) {
        // At most three places are named, while the count at the start of the line covers them
        // all.
        if (shown == 3) {
          line += ", ...";
          break;
        }
        line += (shown++ ? ", " : "") + place;
      }
      notes_.push_back(line + ")");
    };
    summary(skippedLines_, "primitives of points or lines, which meshes do not draw");
    summary(skippedEmpty_, "primitives without positions");
  }

  // Refuses values outside glTF's ranges, but only for materials that some triangle uses, because
  // Finish calls this for filled buckets.
  Surface SurfaceOf(int materialIndex) {
    Surface s;
    if (materialIndex < 0) return s;  // glTF's default material: white, opaque, one-sided
    const tinygltf::Material& mat = m_.materials[static_cast<size_t>(materialIndex)];
    std::string where = Item("materials", static_cast<size_t>(materialIndex));
    const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
    if (f.size() != 4)
      throw Refusal{where + ".baseColorFactor: " + std::to_string(f.size()) + " values instead of 4"};
    for (double v : f)
      if (!std::isfinite(v) || v < 0 || v > 1)
        throw Refusal{Log::Concat(where, ".baseColorFactor: ", v, " is outside 0..1")};
    s.baseColor = {float(f[0]), float(f[1]), float(f[2]), float(f[3])};
    if (mat.alphaMode == "OPAQUE")
      s.alphaMode = AlphaMode::Opaque;
    else if (mat.alphaMode == "MASK")
      s.alphaMode = AlphaMode::Mask;
    else if (mat.alphaMode == "BLEND")
      s.alphaMode = AlphaMode::Blend;
    else
      throw Refusal{where + ".alphaMode: \"" + mat.alphaMode + "\" is not OPAQUE, MASK or BLEND"};
    if (!std::isfinite(mat.alphaCutoff) || mat.alphaCutoff < 0)
      throw Refusal{Log::Concat(where, ".alphaCutoff: ", mat.alphaCutoff, " is not a number from 0 up")};
    s.alphaCutoff = static_cast<float>(mat.alphaCutoff);
    s.doubleSided = mat.doubleSided;
    int texture = mat.pbrMetallicRoughness.baseColorTexture.index;
    if (texture >= 0) s.baseColorTexture = TextureOf(texture, where + ".baseColorTexture");
    return s;
  }

  // Texture `index` decoded from its image, once however many materials use it.
  std::shared_ptr<Texture2D> TextureOf(int index, const std::string& usedBy) {
    // Keyed by texture and not by image: two textures may share an image and still differ in
    // repeat and smooth, which are stored in the Texture2D itself.
    auto known = textures_.find(index);
    if (known != textures_.end()) return known->second;
    const tinygltf::Texture& texture = m_.textures[static_cast<size_t>(index)];
    std::string where = Item("textures", static_cast<size_t>(index));
    // source stays -1 when the texture names its image only through an extension, or not at all.
    if (texture.source < 0)
      throw Refusal{usedBy + ": " + where + " has no image in a format this loader reads"};
    const tinygltf::Image& image = m_.images[static_cast<size_t>(texture.source)];
    std::string at = Item("images", static_cast<size_t>(texture.source));
    // For an image file it cannot open, tinygltf only warns and leaves the data empty. The refusal
    // comes here, and so only when a material in use needs that image.
    if (image.image.empty())
      throw Refusal{
          at + ": " +
          (image.uri.empty() ? std::string("holds no data") : "\"" + image.uri + "\" cannot be read")};
    std::string why;
    std::shared_ptr<Texture2D> t = Texture2D::Decode(image.image.data(), image.image.size(), &why);
    if (!t) throw Refusal{at + ": " + why};
    if (texture.sampler >= 0) {
      const tinygltf::Sampler& sampler = m_.samplers[static_cast<size_t>(texture.sampler)];
      // Repeating is turned off only when both directions clamp.
      t->repeat = !(sampler.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE &&
                    sampler.wrapT == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE);
      // A filter that the file leaves out counts as smooth.
      t->smooth = sampler.magFilter != TINYGLTF_TEXTURE_FILTER_NEAREST;
    }
    textures_[index] = t;
    return t;
  }

  // Both lie below any node index, so the climb in AddTree can stop at the first negative value.
  static constexpr int kUnvisited = -2, kRoot = -1;
  const tinygltf::Model& m_;
  Mesh& out_;
  std::vector<std::string>& notes_;
  std::vector<int> parent_;  // per node: the parent it was placed under, kRoot, or kUnvisited
  std::vector<std::pair<int, std::vector<uint32_t>>> buckets_;  // per material (-1: none), first use first
  // Indices in all buckets together, counted separately because out_.triangles stays empty until
  // Finish.
  size_t indexCount_ = 0;
  bool anyColours_ = false;
  std::set<std::string> skippedLines_, skippedEmpty_;
  std::map<int, std::shared_ptr<Texture2D>> textures_;
};

// For "a/b/c.gltf" baseDir is "a/b"; for a bare file name it is empty. Throws a Refusal when the
// content folder is missing, so callers must run it inside a try.
FileAccess AccessBeside(const std::string& path) {
  FileAccess access;
  std::error_code ec;
  access.root = fs::canonical(ContentRootPath(), ec);
  if (ec) throw Refusal{"the content folder " + ContentRootPath() + " cannot be found"};
  access.baseDir = fs::path(path).parent_path().string();
  return access;
}

// tinygltf's messages, one a line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The model in a file's bytes, with the buffers and images it names read through the checked callbacks;
// throws the reason it cannot. What tinygltf warns of goes to `notes`.
void ParseModel(const std::string& path, const std::vector<unsigned char>& bytes, tinygltf::Model* model,
                std::vector<std::string>& notes) {
  FileAccess access = AccessBeside(path);
  // Set before the parse, because KeepImage reads the model's buffer views while tinygltf is still
  // filling the model.
  access.model = model;
  // The path's ending alone decides how the bytes are read.
  bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
  size_t jsonAt = 0, jsonLength = bytes.size();
  if (binary) {
    CheckGlbLayout(bytes);
    // The JSON of a .glb starts after the 12-byte file header and the 8-byte chunk header.
    // CheckGlbLayout has to run first: it makes sure that 20 + jsonLength lies within the bytes
    // that NestsTooDeep then scans.
    jsonAt = 20, jsonLength = ReadU32(bytes, 12);
  }
  // ReadGltfMesh can be given bytes that did not come from ReadWholeFile, so the limit is applied
  // here too. It also keeps the casts to unsigned below exact.
  if (bytes.size() > kMaxFileBytes)
    throw Refusal{"larger than " + std::to_string(kMaxFileBytes >> 20) + " MB"};
  if (NestsTooDeep(bytes.data() + jsonAt, jsonLength))
    throw Refusal{"JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};

  tinygltf::TinyGLTF loader;
  // tinygltf keeps the plain pointer to access, which therefore has to live until the load call
  // below has returned.
  loader.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, &access});
  loader.SetImageLoader(&KeepImage, &access);
  std::string err, warn;
  bool ok = binary
                ? loader.LoadBinaryFromMemory(model, &err, &warn, bytes.data(),
                                              static_cast<unsigned>(bytes.size()), access.baseDir)
                : loader.LoadASCIIFromString(model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<unsigned>(bytes.size()), access.baseDir);
  // Looked at before ok, because tinygltf may take a refused image path as no more than a warning
  // and still report success.
  if (!access.refused.empty())
    throw Refusal{"uri \"" + access.refused + "\" leads outside the content folder"};
  if (!access.imageError.empty()) throw Refusal{access.imageError};
  if (!ok) {
    std::string joined;
    for (const std::string& line : Lines(err)) joined += (joined.empty() ? "" : "; ") + line;
    throw Refusal{joined.empty() ? "not a glTF file" : joined};
  }
  for (std::string& line : Lines(warn)) notes.push_back(std::move(line));
}

}  // namespace

// Builds a new mesh on each call and does not use the cache. path supplies the ending, the folder
// for relative uris and the mesh's name; the main file itself comes from bytes. On failure the
// result is null, *error holds the reason and warnings stays untouched, so error must not be null
// while warnings may be.
std::shared_ptr<Mesh> ReadGltfMesh(const std::string& path, const std::vector<unsigned char>& bytes,
                                   std::string* error, std::vector<std::string>* warnings) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = path;
  std::vector<std::string> notes;
  try {
    tinygltf::Model model;
    ParseModel(path, bytes, &model, notes);
    Reader(model, *mesh, notes).Read();
    // A file of nothing but points or lines parses well yet draws nothing. The last note is added
    // because Finish puts its summaries of skipped primitives there, which can explain the empty
    // result.
    if (mesh->triangles.empty())
      throw Refusal{notes.empty() ? "holds no triangles" : "holds no triangles: " + notes.back()};
  } catch (const Refusal& r) {
    *error = r.what;
    return nullptr;
  } catch (const std::exception& e) {  // tinygltf's JSON library throws on what its checks miss
    *error = e.what();
    return nullptr;
  }
  if (warnings) *warnings = std::move(notes);
  mesh->MarkChanged();
  return mesh;
}

std::shared_ptr<Mesh> LoadGltfMesh(const std::string& path) {
  // Weak references let a mesh be freed when its last user drops it; the next request then reads
  // the file again. These statics are shared without a lock, so calls must not overlap.
  static std::map<std::string, std::weak_ptr<Mesh>> cache;
  static std::set<std::string> refused, warned;  // reported once each
  if (auto m = cache[path].lock()) return m;
  // A path that failed once gives null from then on without being read again, even if the file has
  // changed since.
  if (refused.count(path)) return nullptr;
  std::string error;
  std::vector<std::string> warnings;
  std::shared_ptr<Mesh> mesh;
  try {
    FileAccess access = AccessBeside(path);
    std::vector<unsigned char> bytes;
    // The main file passes the same folder and size checks as the files it names.
    if (!ReadWholeFile(&bytes, &error, path, &access)) throw Refusal{error};
    mesh = ReadGltfMesh(path, bytes, &error, &warnings);
  } catch (const Refusal& r) {
    error = r.what;
  }
  if (!mesh) {
    Log::Error("cannot read glTF ", path, ": ", error);
    refused.insert(path);
    return nullptr;
  }
  // insert reports true only the first time, so a mesh that was freed and is read again does not
  // repeat its warnings.
  if (warned.insert(path).second)
    for (const std::string& w : warnings) Log::Warning("glTF ", path, ": ", w);
  cache[path] = mesh;
  return mesh;
}

}  // namespace engine
