// The wave computation shared by the wave and marching-cubes modifiers.
#include "generators/mesh_modifier_wave.h"

#include <cmath>

#include "base/demo_player.h"

namespace Mosa {

void DeclareWaveParameters(CModifier& modifier) {
  // The modifier keeps one parameter set per value type; the cast picks the set that AddVariable
  // writes to.
  auto& floats = static_cast<Orka::Patterns::CParametrizableAgregation<float>&>(modifier);
  floats.AddVariable("MeshAffect", 1.0f);
  floats.AddVariable("speed", 1.0f);
  floats.AddVariable("offset", 0.0f);
  floats.AddVariable("deform", 1.0f);
  static_cast<Orka::Patterns::CParametrizableAgregation<int>&>(modifier).AddVariable("mode", 0);
}

CWaveSettings ReadWaveSettings(const CModifier& modifier) {
  const auto& floats =
      static_cast<const Orka::Patterns::CParametrizableAgregation<float>&>(modifier);
  const auto& ints = static_cast<const Orka::Patterns::CParametrizableAgregation<int>&>(modifier);
  // The values go in by position, so this order must match the fields of CWaveSettings; two
  // swapped floats would compile unnoticed.
  return CWaveSettings{floats.GetValue("MeshAffect"), floats.GetValue("speed"),
                       floats.GetValue("offset"), floats.GetValue("deform"),
                       ints.GetValue("mode")};
}

namespace {

// sin a and cos a of the wave at a vertex whose x + y + z is sum.
CVertexMemo::Value WaveAngle(float sum, const CWaveSettings& settings, float t) {
  const float a = (sum * settings.meshAffect + t) * settings.speed + settings.offset;
  return {std::sin(a), std::cos(a)};
}

Orka::Platform::SceneVertex Wave(const Orka::Platform::SceneVertex& vertex,
                                 const CWaveSettings& settings, CVertexMemo::Value angle) {
  const float c = angle[1];
  float dx, dy, dz;
  if (settings.mode == 1) {
    dx = c * vertex.nx;
    dy = c * vertex.ny;
    dz = c * vertex.nz;
  } else {
    dx = angle[0];
    dy = c;
    dz = 0.0f;
  }
  Orka::Platform::SceneVertex waved = vertex;
  waved.x += dx * settings.deform;
  waved.y += dy * settings.deform;
  waved.z += dz * settings.deform;
  return waved;
}

}  // namespace

Orka::Platform::SceneVertex WaveVertex(const Orka::Platform::SceneVertex& vertex,
                                       const CWaveSettings& settings, float t) {
  return Wave(vertex, settings, WaveAngle(vertex.x + vertex.y + vertex.z, settings, t));
}

Orka::Zef::CMeshGeometry* ApplyWave(const CModifier& modifier,
                                    const Orka::Zef::CMeshGeometry* input,
                                    Orka::Zef::CMeshGeometry& output, CVertexMemo& memo) {
  const CWaveSettings settings = ReadWaveSettings(modifier);
  const float t = static_cast<float>(GetDemoTime());
  // The angle depends on x + y + z alone: computed once per value of it.
  memo.StartPass();
  return DeformVertices(input, output, [&](const Orka::Platform::SceneVertex& vertex) {
    const float sum = vertex.x + vertex.y + vertex.z;
    return Wave(vertex, settings,
                memo.Get(sum, [&](float key) { return WaveAngle(key, settings, t); }));
  });
}

}  // namespace Mosa
