// The twist modifier.
#include "generators/mesh_modifier_twist.h"

#include <cmath>

#include "base/demo_player.h"

namespace Mosa {

CMeshModifierTwist::CMeshModifierTwist() {
  auto& floats = static_cast<CParametrizableAgregation<float>&>(*this);
  floats.AddVariable("anglespeed", 1.0f);
  floats.AddVariable("speed", 1.0f);
  floats.AddVariable("size", 1.0f);
  floats.AddVariable("offset", 0.5f);
  floats.AddVariable("multiplier", 2.0f);
}

namespace {

// The angle's sine and cosine for a vertex at height z (after the z = 0
// nudge); the vertex's own x, y and normal turn by them.
CVertexMemo::Value TwistTurn(float z, const CMeshModifierTwist::Settings& settings, float t) {
  const float h = settings.size * 0.5f;
  const float k = 1.0f / settings.size;
  const float c = t * settings.anglespeed;
  const float theta = std::sin(((z - h) * k + t) * settings.speed) * settings.multiplier + c;
  return {std::sin(theta), std::cos(theta)};
}

Orka::Platform::SceneVertex Turn(const Orka::Platform::SceneVertex& vertex, float z,
                                 CVertexMemo::Value turn) {
  const float s = turn[0], co = turn[1];
  Orka::Platform::SceneVertex twisted = vertex;
  twisted.x = s * vertex.x + co * vertex.y;
  twisted.y = s * vertex.y - co * vertex.x;
  twisted.z = z;
  twisted.nx = co * vertex.nx - s * vertex.ny;
  twisted.ny = s * vertex.nx + co * vertex.ny;
  return twisted;
}

float NudgedZ(float z) { return z == 0.0f ? 0.00001f : z; }

}  // namespace

Orka::Platform::SceneVertex CMeshModifierTwist::TwistVertex(
    const Orka::Platform::SceneVertex& vertex, const Settings& settings, float t) {
  const float z = NudgedZ(vertex.z);
  return Turn(vertex, z, TwistTurn(z, settings, t));
}

Orka::Zef::CMeshGeometry* CMeshModifierTwist::Apply(const Orka::Zef::CMeshGeometry* input) {
  const auto& floats = static_cast<const CParametrizableAgregation<float>&>(*this);
  const Settings settings{floats.GetValue("anglespeed"), floats.GetValue("speed"),
                          floats.GetValue("size"), floats.GetValue("multiplier")};
  const float t = static_cast<float>(GetDemoTime());
  if (settings.size == 0.0f) return &output;
  // The turn depends on z alone: computed once per height of the mesh.
  memo_.StartPass();
  return DeformVertices(input, output, [this, &settings, t](const Orka::Platform::SceneVertex& vertex) {
    const float z = NudgedZ(vertex.z);
    return Turn(vertex, z, memo_.Get(z, [&](float key) { return TwistTurn(key, settings, t); }));
  });
}

}  // namespace Mosa
