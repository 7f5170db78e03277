/*
 * Computes mesh normals and bounds, uploads meshes to the GPU and generates the primitive shapes.
 * The generators fill a Builder with vertices and triangles, mostly as rings stacked from the
 * bottom up and joined by quads, and Done then marks the mesh changed and computes its bounds.
 * Nothing reaches the GPU until Bind, which uploads when the mesh is marked changed or the context
 * generation has moved on. GetPrimitive builds each shape on first request and hands out the same
 * mesh from then on.
 */
#include "engine/render/Mesh.h"

#include <epoxy/gl.h>

#include <array>

#include "engine/render/Gpu.h"

namespace engine {

// Both checks are needed: after a context is destroyed its generation still matches until the next
// one is created, and in a later context the same names may belong to other objects.
Mesh::~Mesh() {
  if (vao_ && generation_ == gpu::Generation() && gpu::ContextAlive()) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
  }
}

// Sums the face normals around each vertex, then normalizes. The cross product's length is twice
// the triangle's area, so large faces weigh more than small ones. Vertices shared between faces
// come out smooth; a hard edge needs separate vertices. Indices must be below vertices.size(), and
// leftover indices short of a triple are ignored.
void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3::zero());
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n, normals[b] += n, normals[c] += n;
  }
  for (auto& n : normals) n = n.Normalized();
  changed_ = true;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from the first vertex keeps the origin out of the box. With x running from 1 to 5,
  // the centre is 3 and the extent 2.
  Vector3 lo = vertices[0], hi = vertices[0];
  for (auto& v : vertices) lo = Vector3::Min(lo, v), hi = Vector3::Max(hi, v);
  bounds_ = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// Const because only the mutable GPU state changes. Edits to the arrays stay invisible here until
// MarkChanged or RecalculateNormals sets the flag. The vertex array is left bound for the draw
// that follows.
int Mesh::Bind() const {
  if (generation_ != gpu::Generation()) {
    vao_ = vbo_ = ibo_ = 0;  // names of a context that is gone
    generation_ = gpu::Generation();
    changed_ = true;
  }
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
  }
  // Must come before the uploads: the vertex array records the index buffer binding and the
  // attribute pointers set below.
  glBindVertexArray(vao_);
  if (changed_) {
    // Interleaved: position 3, normal 3, uv 2, colour 4.
    std::vector<float> data;
    data.reserve(vertices.size() * 12);
    for (size_t i = 0; i < vertices.size(); ++i) {
      // Normals, uv and colours may be shorter than vertices; the gaps get an up normal, zero uv
      // and white.
      Vector3 n = i < normals.size() ? normals[i] : Vector3::up();
      Vector2 t = i < uv.size() ? uv[i] : Vector2();
      Color c = i < colors.size() ? colors[i] : Color::white();
      data.insert(data.end(),
                  {vertices[i].x, vertices[i].y, vertices[i].z, n.x, n.y, n.z, t.x, t.y, c.r, c.g, c.b, c.a});
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, triangles.size() * 4, triangles.data(), GL_STATIC_DRAW);
    // 48 bytes per vertex, with the attributes at offsets 0, 12, 24 and 32. The order and sizes
    // must match the data written above.
    const int stride = 12 * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    size_t offset = 0;
    for (int a = 0; a < 4; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
      offset += sizes[a] * sizeof(float);
    }
    // An attribute pointer captures the buffer bound at that moment, so the instance buffer is
    // bound before locations 4 to 8 are set. Its name lasts as long as the context, even when
    // StreamInstances replaces the store.
    glBindBuffer(GL_ARRAY_BUFFER, gpu::InstanceBuffer());
    // Per instance: a model matrix (4 columns) and a colour.
    for (int col = 0; col < 5; ++col) {
      glEnableVertexAttribArray(4 + col);
      glVertexAttribPointer(4 + col, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                            reinterpret_cast<void*>(col * 4 * sizeof(float)));
      // Advances once per instance instead of once per vertex; each instance takes 80 bytes.
      glVertexAttribDivisor(4 + col, 1);
    }
    changed_ = false;
  }
  return static_cast<int>(triangles.size());
}

namespace {

// Collects a mesh under construction. Add returns the new vertex's index, which Tri and Quad take;
// Done must come last, as it computes the bounds.
struct Builder {
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
  uint32_t Add(Vector3 p, Vector3 n, Vector2 t) {
    mesh->vertices.push_back(p);
    mesh->normals.push_back(n);
    mesh->uv.push_back(t);
    return static_cast<uint32_t>(mesh->vertices.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) { mesh->triangles.insert(mesh->triangles.end(), {a, b, c}); }
  // Corners clockwise seen from the front.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { Tri(a, b, c), Tri(a, c, d); }
  std::shared_ptr<Mesh> Done(const char* name) {
    mesh->name = name;
    mesh->MarkChanged();
    return mesh;
  }
};

// A ring of vertices around Y at height y, with normals from `normalAt`.
template <typename N>
void Ring(Builder& b, int slices, float radius, float y, float v, N normalAt) {
  // The first and last vertices share a position but have u = 0 and u = 1, so a texture wraps
  // without a backward jump. With 4 slices the ring runs +Z, +X, -Z, -X, +Z.
  for (int i = 0; i <= slices; ++i) {
    float a = 2 * Mathf::PI * i / slices;
    Vector3 dir(std::sin(a), 0, std::cos(a));
    b.Add(Vector3(dir.x * radius, y, dir.z * radius), normalAt(dir), Vector2(float(i) / slices, v));
  }
}

// Joins ring `lower` (first vertex index) to ring `upper`, each slices + 1 vertices.
void JoinRings(Builder& b, uint32_t lower, uint32_t upper, int slices) {
  // The quads face outwards only if `upper` lies above `lower`; swapping them turns the surface
  // inside out.
  for (int i = 0; i < slices; ++i) b.Quad(lower + i, lower + i + 1, upper + i + 1, upper + i);
}

// Closes an end with a fan around a centre vertex. It adds its own rim rather than reusing the
// side's, so the edge stays sharp and the texture is laid flat as a disc.
void Cap(Builder& b, int slices, float radius, float y, bool top) {
  Vector3 n = top ? Vector3::up() : Vector3::down();
  uint32_t centre = b.Add(Vector3(0, y, 0), n, Vector2(0.5f, 0.5f));
  uint32_t first = static_cast<uint32_t>(b.mesh->vertices.size());
  for (int i = 0; i <= slices; ++i) {
    float a = 2 * Mathf::PI * i / slices;
    b.Add(Vector3(std::sin(a) * radius, y, std::cos(a) * radius), n,
          Vector2(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)));
  }
  for (int i = 0; i < slices; ++i) {
    // Angle grows clockwise seen from above, so (centre, i, i+1) faces up.
    if (top)
      b.Tri(centre, first + i, first + i + 1);
    else
      b.Tri(centre, first + i + 1, first + i);
  }
}

}  // namespace

std::shared_ptr<Mesh> MakeBox(Vector3 size) {
  Builder b;
  Vector3 h = size * 0.5f;
  struct Face {
    Vector3 n, u, v;  // normal, then right and up as seen from the front
  };
  // In each row v cross u equals n, which makes the quad below wind clockwise from outside: for
  // the first, y cross x is -z.
  const std::array<Face, 6> faces = {{{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
                                      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                                      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                      {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
                                      {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}}};
  for (const Face& f : faces) {
    auto corner = [&](float su, float sv) {
      // Gives a corner of the cube from -1 to 1, then scaled by the half size: for size (2, 4, 6)
      // the corner (1, 1, 1) lands on (1, 2, 3). Faces share no vertices, so each keeps its flat
      // normal.
      Vector3 p = f.n + f.u * su + f.v * sv;
      return b.Add(Vector3::Scale(p, h), f.n, Vector2((su + 1) * 0.5f, (sv + 1) * 0.5f));
    };
    uint32_t bl = corner(-1, -1), tl = corner(-1, 1), tr = corner(1, 1), br = corner(1, -1);
    b.Quad(bl, tl, tr, br);
  }
  return b.Done("Cube");
}

std::shared_ptr<Mesh> MakeSphere(float radius, int slices, int stacks) {
  Builder b;
  for (int s = 0; s <= stacks; ++s) {
    float phi = Mathf::PI * s / stacks;  // from the bottom pole
    // Height and ring radius on the unit sphere. At the poles the ring shrinks to a point but
    // keeps its slices + 1 vertices, so JoinRings works there too.
    float y = -std::cos(phi), r = std::sin(phi);
    Ring(b, slices, radius * r, radius * y, float(s) / stacks,
         [&](Vector3 d) { return Vector3(d.x * r, y, d.z * r).Normalized(); });
  }
  for (int s = 0; s < stacks; ++s) JoinRings(b, s * (slices + 1), (s + 1) * (slices + 1), slices);
  return b.Done("Sphere");
}

std::shared_ptr<Mesh> MakeCylinder(float radius, float height, int slices) {
  Builder b;
  Ring(b, slices, radius, -height / 2, 0, [](Vector3 d) { return d; });
  Ring(b, slices, radius, height / 2, 1, [](Vector3 d) { return d; });
  // The side rings must be added first, since they are addressed as starting at 0 and slices + 1.
  JoinRings(b, 0, slices + 1, slices);
  Cap(b, slices, radius, height / 2, true);
  Cap(b, slices, radius, -height / 2, false);
  return b.Done("Cylinder");
}

std::shared_ptr<Mesh> MakeCapsule(float radius, float height, int slices, int stacks) {
  Builder b;
  // Two hemispheres of `stacks` rings each, joined by the straight middle.
  float half = std::max(0.0f, height / 2 - radius);
  int rings = 0;
  // The equator is emitted twice, once for each hemisphere, and the quads between the two copies
  // form the straight middle. With 8 stacks, s = 8 and s = 9 both give k = 8; for radius 0.5 and
  // height 2 they lie at y = -0.5 and 0.5. If the height is under the diameter, half is 0 and the
  // shape is a sphere.
  for (int s = 0; s <= 2 * stacks + 1; ++s) {
    bool upper = s > stacks;
    int k = upper ? s - 1 : s;
    float phi = Mathf::PI * k / (2 * stacks);
    float y = -std::cos(phi), r = std::sin(phi);
    float centre = upper ? half : -half;
    Ring(b, slices, radius * r, centre + radius * y, float(s) / (2 * stacks + 1),
         [&](Vector3 d) { return Vector3(d.x * r, y, d.z * r).Normalized(); });
    ++rings;
  }
  for (int s = 0; s + 1 < rings; ++s) JoinRings(b, s * (slices + 1), (s + 1) * (slices + 1), slices);
  return b.Done("Capsule");
}

std::shared_ptr<Mesh> MakeCone(float radius, float height, int slices) {
  Builder b;
  // Tilts the side normal upwards: with radius 0.5 and height 1 it is along (1, 0.5), at right
  // angles to the edge, which goes 0.5 inwards for every 1 up.
  float slope = radius / height;
  auto side = [&](Vector3 d) { return Vector3(d.x, slope, d.z).Normalized(); };
  Ring(b, slices, radius, -height / 2, 0, side);
  // The tip is one vertex per slice so each side keeps its own normal.
  Ring(b, slices, 0.0f, height / 2, 1, side);
  // One triangle per slice is enough, because the upper edge of each side has no length.
  for (int i = 0; i < slices; ++i) b.Tri(i, i + 1, slices + 1 + i);
  Cap(b, slices, radius, -height / 2, false);
  return b.Done("Cone");
}

std::shared_ptr<Mesh> MakePlane(float size, int cells) {
  Builder b;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      b.Add(Vector3(size * (float(x) / cells - 0.5f), 0, size * (float(z) / cells - 0.5f)), Vector3::up(),
            Vector2(float(x) / cells, float(z) / cells));
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      uint32_t i = z * (cells + 1) + x;
      // Going to the next z row first makes the quad clockwise from above. With 10 cells the first
      // quad is 0, 11, 12, 1.
      b.Quad(i, i + cells + 1, i + cells + 2, i + 1);
    }
  return b.Done("Plane");
}

std::shared_ptr<Mesh> GetPrimitive(PrimitiveType type) {
  // Indexed by the enum's value, so a new PrimitiveType needs a larger array and a case below. The
  // meshes are shared: editing one changes it for every user. They live until the program exits
  // and can outlast the context, which ~Mesh allows for.
  static std::shared_ptr<Mesh> cache[7];
  auto& m = cache[static_cast<int>(type)];
  if (m) return m;
  switch (type) {
    case PrimitiveType::Cube: m = MakeBox(Vector3::one()); break;
    case PrimitiveType::Sphere: m = MakeSphere(0.5f, 32, 16); break;
    case PrimitiveType::Cylinder: m = MakeCylinder(0.5f, 2.0f, 32); break;
    case PrimitiveType::Capsule: m = MakeCapsule(0.5f, 2.0f, 32, 8); break;
    case PrimitiveType::Cone: m = MakeCone(0.5f, 1.0f, 32); break;
    case PrimitiveType::Plane: m = MakePlane(10.0f, 10); break;
    case PrimitiveType::Quad: {
      Builder b;
      Vector3 n(0, 0, -1);
      // C++ doesn't fix the order in which these Add calls run, but each returns its own vertex's
      // index, so the winding holds either way.
      b.Quad(b.Add({-0.5f, -0.5f, 0}, n, {0, 0}), b.Add({-0.5f, 0.5f, 0}, n, {0, 1}),
             b.Add({0.5f, 0.5f, 0}, n, {1, 1}), b.Add({0.5f, -0.5f, 0}, n, {1, 0}));
      m = b.Done("Quad");
      break;
    }
  }
  return m;
}

}  // namespace engine
