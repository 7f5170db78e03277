#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uSurface;
uniform float uAlphaCutoff;  // above 0: a masked mesh part, whose dropped fragments cast no shadow
void main() {
  if (uAlphaCutoff > 0.0 && (texture(uTex, vUv) * uSurface * vColor).a < uAlphaCutoff) discard;
}
