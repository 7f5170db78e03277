#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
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
uniform int uTerrain;
uniform sampler2D uSplat;
uniform sampler2D uLayers[4];
uniform vec4 uLayerColor[4];
uniform float uLayerTile[4];
uniform float uSpecular;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform int uWaterMode;
uniform sampler2D uReflection;
uniform sampler2D uRefraction;
uniform vec2 uScreen;
uniform float uReflectStrength;
uniform vec4 uSurface;       // a mesh part's base colour; white for meshes without parts
uniform int uAlphaMode;      // the part's alpha: 0 kept, 1 ignored (opaque), 2 masked at uAlphaCutoff
uniform float uAlphaCutoff;
uniform int uDoubleSided;    // 1: back faces drawn, lit from their own side

float Shadow(vec3 n) {
  if (uShadows == 0) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, -uLightDir), 0.0));
  float s = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = vec2((i & 1) == 0 ? -0.5 : 0.5, i < 2 ? -0.5 : 0.5) * uShadowTexel;
    s += texture(uShadowMap, vec3(p.xy + o, p.z - bias));
  }
  return s * 0.25;
}

void main() {
  vec4 c;
  if (uTerrain == 1) {
    // The splat map holds the four layer weights per cell; the layers tile in world metres.
    vec4 w = texture(uSplat, vUv);
    float sum = max(w.r + w.g + w.b + w.a, 1e-4);
    // Sampler arrays take constant indices only.
    vec3 t = w.r * texture(uLayers[0], vWorld.xz / uLayerTile[0]).rgb * uLayerColor[0].rgb;
    t += w.g * texture(uLayers[1], vWorld.xz / uLayerTile[1]).rgb * uLayerColor[1].rgb;
    t += w.b * texture(uLayers[2], vWorld.xz / uLayerTile[2]).rgb * uLayerColor[2].rgb;
    t += w.a * texture(uLayers[3], vWorld.xz / uLayerTile[3]).rgb * uLayerColor[3].rgb;
    c = vec4(t / sum, 1.0) * uColor * vColor;
  } else {
    vec4 s = texture(uTex, vUv * uTexST.xy + uTexST.zw) * uSurface * vColor;
    if (uAlphaMode == 1) {
      s.a = 1.0;
    } else if (uAlphaMode == 2) {
      if (s.a < uAlphaCutoff) discard;
      s.a = 1.0;
    }
    c = s * uColor;
  }
  if (uBlend > 0.0) {
    // Mud gathers in blotches that grow with the blend and cover the whole surface at 1, so a tyre
    // that has just touched mud shows patches, not an even tint.
    vec2 cell = floor(vUv * vec2(28.0, 7.0));
    float r = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
    float cover = smoothstep(r - 0.15, r + 0.15, clamp(uBlend, 0.0, 1.0) * 1.3 - 0.15);
    float full = step(1.0, uBlend);  // fully muddy: the mud's own colour, evenly
    c.rgb = mix(c.rgb, uBlendColor * mix(0.8 + 0.4 * r, 1.0, full), max(cover, full));
  }
  vec3 n = normalize(vNormal);
  if (uDoubleSided == 1 && !gl_FrontFacing) n = -n;
  if (uKind == 4) {
    n = normalize(n + vec3(sin(vWorld.x * 0.7 + uTime * 1.3) * 0.06, 0.0,
                           cos(vWorld.z * 0.9 + uTime * 1.1) * 0.06));
  }
  if (uKind != 2 && uKind != 5) {
    float d = max(dot(n, -uLightDir), 0.0);
    float sh = Shadow(n);
    vec3 lit = c.rgb * (uAmbient + uLightColor * d * sh);
    vec3 v = normalize(uCamPos - vWorld);
    vec3 h = normalize(v - uLightDir);
    if (uSpecular > 0.0) lit += uLightColor * pow(max(dot(n, h), 0.0), 24.0) * uSpecular * sh;
    if (uKind == 4) {
      lit += uLightColor * pow(max(dot(n, h), 0.0), 80.0) * 0.7;
      float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0);
      c.a = mix(c.a, 1.0, fresnel);
      if (uWaterMode > 0) {
        vec2 s = clamp(gl_FragCoord.xy / uScreen + (n.xz - vec2(0.0)) * 0.04, 0.001, 0.999);
        vec3 reflected = texture(uReflection, s).rgb;
        float k = clamp(uReflectStrength * (0.6 + 0.4 * fresnel), 0.0, 1.0);
        if (uWaterMode == 2) {
          // What lies below, seen through the water's tint, under the reflection; opaque.
          vec3 below = texture(uRefraction, s).rgb * mix(vec3(1.0), c.rgb * 2.0, c.a * 0.6);
          lit = mix(below, reflected, k * 0.6);
          c.a = 1.0;
        } else {
          lit = mix(lit, reflected, k);
        }
      }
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
