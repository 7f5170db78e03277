#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Quality.h"

namespace engine {

Renderer* Renderer::current_ = nullptr;

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  // Inverse transpose of a rotation-and-scale matrix: M * S^-2.
  vec3 s2 = vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz));
  vNormal = mat3(m) * (aNormal / max(s2, vec3(1e-8)));
  vUv = aUv;
  vColor = aColor * iColor;
  gl_Position = uViewProj * w;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 frag;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec4 uTexST;
uniform int uKind;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform float uBlend;
uniform vec3 uBlendColor;
uniform float uTime;
void main() {
  vec4 c = texture(uTex, vUv * uTexST.xy + uTexST.zw) * uColor * vColor;
  c.rgb = mix(c.rgb, uBlendColor, clamp(uBlend, 0.0, 1.0));
  vec3 n = normalize(vNormal);
  if (uKind == 4) {
    n = normalize(n + vec3(sin(vWorld.x * 0.7 + uTime * 1.3) * 0.06, 0.0,
                           cos(vWorld.z * 0.9 + uTime * 1.1) * 0.06));
  }
  if (uKind != 2 && uKind != 5) {
    float d = max(dot(n, -uLightDir), 0.0);
    vec3 lit = c.rgb * (uAmbient + uLightColor * d);
    if (uKind == 4) {
      vec3 v = normalize(uCamPos - vWorld);
      vec3 h = normalize(v - uLightDir);
      lit += uLightColor * pow(max(dot(n, h), 0.0), 80.0) * 0.7;
      c.a = mix(c.a, 1.0, pow(1.0 - max(dot(n, v), 0.0), 4.0));
    }
    c.rgb = lit;
  }
  if (uFogMode >= 0) {
    float dist = length(vWorld - uCamPos);
    float f;
    if (uFogMode == 0) f = clamp((uFog.z - dist) / max(uFog.z - uFog.y, 1e-4), 0.0, 1.0);
    else if (uFogMode == 1) f = exp(-uFog.x * dist);
    else f = exp(-(uFog.x * dist) * (uFog.x * dist));
    c.rgb = mix(uFogColor, c.rgb, f);
  }
  frag = c;
}
)";

// A full-screen triangle; each pixel's view ray picks a colour from ground, horizon and zenith, with
// a sun disc towards the light.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 frag;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTan;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
  vec3 d = normalize(uForward + uRight * vNdc.x * uTan.x + uUp * vNdc.y * uTan.y);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uTop, pow(d.y, 0.6)) : mix(uHorizon, uGround, pow(-d.y, 0.4));
  float s = max(dot(d, uSunDir), 0.0);
  c += uSunColor * (pow(s, 800.0) * 1.5 + pow(s, 12.0) * 0.15);
  frag = vec4(c, 1.0);
}
)";

std::multimap<int, Renderer::Overlay>& Overlays() {
  static std::multimap<int, Renderer::Overlay> overlays;
  return overlays;
}

struct Sphere {
  Vector3 centre;
  float radius;
};

// Planes of the view frustum from a view-projection matrix, inward facing (Gribb and Hartmann).
struct Frustum {
  float p[6][4];
  explicit Frustum(const Matrix4x4& m) {
    auto row = [&](int r, int c) { return m.m[c][r]; };
    for (int i = 0; i < 3; ++i)
      for (int s = 0; s < 2; ++s) {
        float sign = s ? -1.0f : 1.0f;
        float* q = p[i * 2 + s];
        for (int c = 0; c < 4; ++c) q[c] = row(3, c) + sign * row(i, c);
        float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        for (int c = 0; c < 4; ++c) q[c] /= len;
      }
  }
  bool Sees(const Sphere& s) const {
    for (auto& q : p)
      if (q[0] * s.centre.x + q[1] * s.centre.y + q[2] * s.centre.z + q[3] < -s.radius) return false;
    return true;
  }
};

}  // namespace

struct Renderer::Uniforms {
  int viewProj, tex, color, texST, kind, lightDir, lightColor, ambient, camPos, fogMode, fogColor, fog, blend,
      blendColor, time;
  int skyRight, skyUp, skyForward, skyTan, skyTop, skyHorizon, skyGround, skySunDir, skySunColor;
};

Renderer::Renderer(int width, int height) {
  program_ = gpu::BuildProgram("mesh", kVertex, kFragment);
  skyProgram_ = gpu::BuildProgram("sky", kSkyVertex, kSkyFragment);
  u_ = new Uniforms;
  auto at = [this](const char* n) { return glGetUniformLocation(program_, n); };
  u_->viewProj = at("uViewProj"), u_->tex = at("uTex"), u_->color = at("uColor"), u_->texST = at("uTexST");
  u_->kind = at("uKind"), u_->lightDir = at("uLightDir"), u_->lightColor = at("uLightColor");
  u_->ambient = at("uAmbient"), u_->camPos = at("uCamPos"), u_->fogMode = at("uFogMode");
  u_->fogColor = at("uFogColor"), u_->fog = at("uFog"), u_->blend = at("uBlend");
  u_->blendColor = at("uBlendColor"), u_->time = at("uTime");
  auto sky = [this](const char* n) { return glGetUniformLocation(skyProgram_, n); };
  u_->skyRight = sky("uRight"), u_->skyUp = sky("uUp"), u_->skyForward = sky("uForward");
  u_->skyTan = sky("uTan"), u_->skyTop = sky("uTop"), u_->skyHorizon = sky("uHorizon");
  u_->skyGround = sky("uGround"), u_->skySunDir = sky("uSunDir"), u_->skySunColor = sky("uSunColor");
  glGenVertexArrays(1, &skyVao_);
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &colour_);
  glGenRenderbuffers(1, &depth_);
  Resize(width, height);
  current_ = this;
}

Renderer::~Renderer() {
  if (current_ == this) current_ = nullptr;
  if (gpu::ContextAlive()) {
    glDeleteProgram(program_);
    glDeleteProgram(skyProgram_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
  }
  delete u_;
}

std::string Renderer::rendererName() const {
  const GLubyte* s = glGetString(GL_RENDERER);
  return s ? reinterpret_cast<const char*>(s) : "";
}

void Renderer::AddOverlay(int order, Overlay overlay) { Overlays().emplace(order, std::move(overlay)); }

void Renderer::Resize(int width, int height) {
  width_ = std::max(1, width), height_ = std::max(1, height);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("renderer: the framebuffer is incomplete");
}

void Renderer::Render() {
  if (!enabled) return;
  current_ = this;
  stats_ = {};
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  std::vector<Camera*> cameras = Registry<Camera>::items();
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  for (Camera* c : cameras) DrawCamera(*c);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (auto& [order, overlay] : Overlays()) overlay(*this);
  glDisable(GL_BLEND);
  glBindVertexArray(0);

  if (presentToScreen) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }
}

void Renderer::DrawSky(Camera& camera, const Matrix4x4& /*view*/) {
  const Transform* t = camera.transform();
  float tanY = std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f);
  float tanX = tanY * width_ / height_;
  Vector3 r = t->right(), up = t->up(), f = t->forward();
  glUseProgram(skyProgram_);
  glUniform3f(u_->skyRight, r.x, r.y, r.z);
  glUniform3f(u_->skyUp, up.x, up.y, up.z);
  glUniform3f(u_->skyForward, f.x, f.y, f.z);
  glUniform2f(u_->skyTan, tanX, tanY);
  auto col = [](int loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); };
  col(u_->skyTop, RenderSettings::skyTopColor);
  col(u_->skyHorizon, RenderSettings::skyHorizonColor);
  col(u_->skyGround, RenderSettings::groundColor);
  Light* light = Registry<Light>::items().empty() ? nullptr : Registry<Light>::items().front();
  Vector3 sun = light ? -light->transform()->forward() : Vector3(0, 1, 0);
  Color sc = light ? light->color : Color::black();
  float k = light ? light->intensity : 0.0f;
  glUniform3f(u_->skySunDir, sun.x, sun.y, sun.z);
  glUniform3f(u_->skySunColor, sc.r * k, sc.g * k, sc.b * k);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  CountDrawCall(1);
  glDepthMask(GL_TRUE);
}

void Renderer::UseMaterial(const Material& m, double time) {
  (m.mainTexture ? m.mainTexture : Texture2D::White())->Bind(0);
  glUniform4f(u_->color, m.color.r, m.color.g, m.color.b, m.color.a);
  glUniform4f(u_->texST, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
              m.mainTextureOffset.y);
  glUniform1i(u_->kind, static_cast<int>(m.shader));
  glUniform1f(u_->blend, m.GetFloat("_Blend"));
  Color mud = m.GetColor("_BlendColor", Color(0.24f, 0.17f, 0.1f));
  glUniform3f(u_->blendColor, mud.r, mud.g, mud.b);
  glUniform1f(u_->time, static_cast<float>(time));
  bool blended = m.transparent();
  if (blended) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glDepthMask(blended ? GL_FALSE : GL_TRUE);
  if (m.shader == ShaderKind::Particles)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
}

void Renderer::DrawInstances(const Mesh& mesh, const std::vector<float>& instances) {
  int count = static_cast<int>(instances.size() / 20);
  if (!count) return;
  int indices = mesh.Bind();
  glBindBuffer(GL_ARRAY_BUFFER, gpu::InstanceBuffer());
  glBufferData(GL_ARRAY_BUFFER, instances.size() * sizeof(float), instances.data(), GL_STREAM_DRAW);
  glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr, count);
  CountDrawCall(indices / 3 * count);
}

void Renderer::DrawCamera(Camera& camera) {
  float aspect = static_cast<float>(width_) / height_;
  Matrix4x4 view = camera.ViewMatrix();
  Matrix4x4 viewProj = camera.ProjectionMatrix(aspect) * view;
  switch (camera.clearFlags) {
    case Camera::ClearFlags::Skybox:
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawSky(camera, view);
      break;
    case Camera::ClearFlags::SolidColor:
      glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                   camera.backgroundColor.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case Camera::ClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case Camera::ClearFlags::Nothing: break;
  }

  glUseProgram(program_);
  glUniformMatrix4fv(u_->viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
  glUniform1i(u_->tex, 0);
  Vector3 camPos = camera.transform()->position();
  glUniform3f(u_->camPos, camPos.x, camPos.y, camPos.z);
  Light* light = nullptr;
  for (Light* l : Registry<Light>::items())
    if (l->type == Light::LightType::Directional) {
      light = l;
      break;
    }
  Vector3 ld = light ? light->transform()->forward() : Vector3::down();
  Color lc = light ? light->color : Color::black();
  float li = light ? light->intensity : 0.0f;
  glUniform3f(u_->lightDir, ld.x, ld.y, ld.z);
  glUniform3f(u_->lightColor, lc.r * li, lc.g * li, lc.b * li);
  Color amb = RenderSettings::ambientLight;
  glUniform3f(u_->ambient, amb.r, amb.g, amb.b);
  int fogMode = RenderSettings::fog ? static_cast<int>(RenderSettings::fogMode) : -1;
  glUniform1i(u_->fogMode, fogMode);
  glUniform3f(u_->fogColor, RenderSettings::fogColor.r, RenderSettings::fogColor.g,
              RenderSettings::fogColor.b);
  glUniform3f(u_->fog, RenderSettings::fogDensity, RenderSettings::fogStartDistance,
              RenderSettings::fogEndDistance);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);

  // Opaque renderers group by material and mesh into one instanced draw each; blended ones are drawn
  // one by one from far to near.
  Frustum frustum(viewProj);
  float drawDistance = camera.farClipPlane * QualitySettings::drawDistance();
  struct Batch {
    const Material* material;
    const Mesh* mesh;
    std::vector<float> instances;
  };
  std::map<std::pair<const Material*, const Mesh*>, size_t> batchIndex;
  std::vector<Batch> batches;
  struct Blended {
    float distance;
    const Material* material;
    const Mesh* mesh;
    std::vector<float> instance;
  };
  std::vector<Blended> blended;
  for (MeshRenderer* r : Registry<MeshRenderer>::items()) {
    GameObject* go = r->gameObject();
    if (!(camera.cullingMask & (1 << go->layer))) continue;
    MeshFilter* filter = go->GetComponent<MeshFilter>();
    if (!filter) continue;
    const Mesh* mesh = filter->sharedMesh().get();
    const Material* material = r->sharedMaterial().get();
    if (!mesh || !material) continue;
    const Matrix4x4& m = r->transform()->localToWorldMatrix();
    const Bounds& b = mesh->bounds();
    float scale = 0;
    for (int c = 0; c < 3; ++c)
      scale =
          std::max(scale, std::sqrt(m.m[c][0] * m.m[c][0] + m.m[c][1] * m.m[c][1] + m.m[c][2] * m.m[c][2]));
    Sphere s{m.MultiplyPoint(b.center), b.extents.Magnitude() * scale};
    float distance = Vector3::Distance(s.centre, camPos);
    if (distance - s.radius > drawDistance || !frustum.Sees(s)) {
      ++stats_.culled;
      continue;
    }
    ++stats_.objects;
    std::vector<float>* out;
    if (material->transparent()) {
      blended.push_back({distance, material, mesh, {}});
      out = &blended.back().instance;
    } else {
      auto [it, fresh] = batchIndex.try_emplace({material, mesh}, batches.size());
      if (fresh) batches.push_back({material, mesh, {}});
      out = &batches[it->second].instances;
    }
    out->insert(out->end(), &m.m[0][0], &m.m[0][0] + 16);
    out->insert(out->end(), {1, 1, 1, 1});
  }
  double time = Time::time();
  for (Batch& b : batches) {
    UseMaterial(*b.material, time);
    DrawInstances(*b.mesh, b.instances);
  }
  std::stable_sort(blended.begin(), blended.end(),
                   [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
  for (Blended& b : blended) {
    UseMaterial(*b.material, time);
    DrawInstances(*b.mesh, b.instance);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

std::vector<uint8_t> Renderer::ReadPixels() const {
  std::vector<uint8_t> rows(size_t(width_) * height_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  std::vector<uint8_t> flipped(rows.size());
  size_t stride = size_t(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::copy_n(rows.data() + (height_ - 1 - y) * stride, stride, flipped.data() + y * stride);
  return flipped;
}

bool Renderer::WritePng(const std::string& path) const {
  std::vector<uint8_t> pixels = ReadPixels();
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // a screenshot is opaque
  if (!stbi_write_png(path.c_str(), width_, height_, 4, pixels.data(), width_ * 4)) {
    Log::Error("cannot write screenshot ", path);
    return false;
  }
  return true;
}

}  // namespace engine
