#version 330 core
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
