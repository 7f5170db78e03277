#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

// How a material is drawn.
enum class ShaderKind {
  Standard,     // opaque, lit by the directional light and ambient
  Transparent,  // "Transparent/Diffuse": lit, blended by alpha, drawn after opaque things, far to near
  Unlit,        // colour and texture only
  Terrain,      // lit, layers blended by a splat map (set by the terrain)
  Water,        // blended, lit, with a moving surface
  Particles,    // unlit, blended, no depth writes
};

// How a mesh part treats the alpha of its own colour (glTF's alphaMode).
enum class AlphaMode {
  Opaque,  // ignored: the part is solid whatever its texture's alpha
  Mask,    // below the cutoff a fragment is dropped, above it is solid
  Blend,   // blended over what lies behind, drawn with the transparent things
};

// What a mesh file says about part of a mesh's surface: its base colour (factor times texture) and how
// its alpha and back faces are drawn. A renderer's material applies on top: its shader and colour, its
// texture where the part has none.
struct Surface {
  Color baseColor = Color::white();
  std::shared_ptr<Texture2D> baseColorTexture;  // null: none
  AlphaMode alphaMode = AlphaMode::Opaque;
  float alphaCutoff = 0.5f;
  bool doubleSided = false;
};

// Shader kind, colour with alpha, main texture with scale and offset, named float and colour
// properties. Shared between renderers until one asks for its own instance.
class Material {
 public:
  std::string name;
  ShaderKind shader = ShaderKind::Standard;
  Color color = Color::white();
  std::shared_ptr<Texture2D> mainTexture;  // null: white
  Vector2 mainTextureOffset;
  Vector2 mainTextureScale{1, 1};
  int renderQueue = -1;  // -1: from the shader kind

  float GetFloat(const std::string& property, float absent = 0.0f) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? absent : it->second;
  }
  void SetFloat(const std::string& property, float value) { floats_[property] = value; }
  bool HasProperty(const std::string& property) const {
    return floats_.count(property) || colors_.count(property);
  }
  Color GetColor(const std::string& property, Color absent = Color::white()) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? absent : it->second;
  }
  void SetColor(const std::string& property, Color value) { colors_[property] = value; }

  bool transparent() const {
    return shader == ShaderKind::Transparent || shader == ShaderKind::Water ||
           shader == ShaderKind::Particles;
  }

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
};

}  // namespace engine
