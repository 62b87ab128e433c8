# The sample demo's shaders for meshes of scene vertices.
#
#   Specular  per-pixel diffuse and specular light, modulated by txScene
#   Diffuse   per-pixel diffuse light, modulated by txScene
#   Textured  txScene alone, unlit
#
# The engine binds matWorldViewProj, matWorld, matInvTransposeWorld (row
# vectors: multiply from the left), vecLightDir (towards the light), vecEye,
# vecDiffuseColor and vecSpecularColor before each mesh, and txScene when an
# effect sets its texture (white when there is none).
#
# Every technique samples txScene with linear filtering between texels and
# between mip levels: the meshes carry their textures far off and at
# grazing angles (floors, the maze, the spirals of stings), where the
# device's default point sampling without mip levels turns them into noise.
# The states last for the mesh's draws only (End puts them back), so what
# the fixed pipeline draws keeps the device's point sampling.

technique Specular
pass P0
sampler txScene filter linear mip linear
vertex
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
uniform mat4 matWorldViewProj;
uniform mat4 matWorld;
uniform mat4 matInvTransposeWorld;
out vec3 worldPosition;
out vec3 worldNormal;
out vec2 texCoord;
void main() {
  gl_Position = vec4(inPosition, 1.0) * matWorldViewProj;
  worldPosition = (vec4(inPosition, 1.0) * matWorld).xyz;
  worldNormal = (vec4(inNormal, 0.0) * matInvTransposeWorld).xyz;
  texCoord = inTexCoord;
}
fragment
in vec3 worldPosition;
in vec3 worldNormal;
in vec2 texCoord;
uniform vec4 vecLightDir;
uniform vec4 vecEye;
uniform vec4 vecDiffuseColor;
uniform vec4 vecSpecularColor;
uniform sampler2D txScene;
out vec4 color;
vec3 safeNormalize(vec3 v) { float l = length(v); return l > 0.0 ? v / l : vec3(0.0); }
void main() {
  vec3 n = safeNormalize(worldNormal);
  vec3 toLight = safeNormalize(vecLightDir.xyz);
  vec3 toEye = safeNormalize(vecEye.xyz - worldPosition);
  float diffuse = max(dot(n, toLight), 0.0);
  float specular = diffuse > 0.0 ? pow(max(dot(n, safeNormalize(toLight + toEye)), 0.0), 32.0) : 0.0;
  vec4 texel = texture(txScene, texCoord);
  vec3 lit = texel.rgb * vecDiffuseColor.rgb * (0.2 + 0.8 * diffuse) + vecSpecularColor.rgb * specular;
  color = vec4(lit, texel.a * vecDiffuseColor.a);
}
end

technique Diffuse
pass P0
sampler txScene filter linear mip linear
vertex
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
uniform mat4 matWorldViewProj;
uniform mat4 matInvTransposeWorld;
out vec3 worldNormal;
out vec2 texCoord;
void main() {
  gl_Position = vec4(inPosition, 1.0) * matWorldViewProj;
  worldNormal = (vec4(inNormal, 0.0) * matInvTransposeWorld).xyz;
  texCoord = inTexCoord;
}
fragment
in vec3 worldNormal;
in vec2 texCoord;
uniform vec4 vecLightDir;
uniform vec4 vecDiffuseColor;
uniform sampler2D txScene;
out vec4 color;
vec3 safeNormalize(vec3 v) { float l = length(v); return l > 0.0 ? v / l : vec3(0.0); }
void main() {
  float diffuse = max(dot(safeNormalize(worldNormal), safeNormalize(vecLightDir.xyz)), 0.0);
  vec4 texel = texture(txScene, texCoord);
  color = vec4(texel.rgb * vecDiffuseColor.rgb * (0.2 + 0.8 * diffuse), texel.a * vecDiffuseColor.a);
}
end

technique Textured
pass P0
sampler txScene filter linear mip linear
vertex
in vec3 inPosition;
in vec2 inTexCoord;
uniform mat4 matWorldViewProj;
out vec2 texCoord;
void main() {
  gl_Position = vec4(inPosition, 1.0) * matWorldViewProj;
  texCoord = inTexCoord;
}
fragment
in vec2 texCoord;
uniform sampler2D txScene;
out vec4 color;
void main() { color = texture(txScene, texCoord); }
end
