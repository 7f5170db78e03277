#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 frag;
uniform sampler2D uTex;
void main() { frag = texture(uTex, vUv) * vColor; }
