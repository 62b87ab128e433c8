// Mosa::CMeshModifierWave and Mosa::CMeshModifierMarchinCubes (a second
// registration of the same wave): move every vertex of their input by a
// wave that runs along x + y + z and over demo time, either along the
// vertex normal ("mode" 1) or in a fixed in-plane direction.
#pragma once

#include "generators/mesh_modifier.h"
#include "generators/vertex_memo.h"

namespace Mosa {

// The wave both classes compute.
struct CWaveSettings {
  float meshAffect, speed, offset, deform;
  int mode;
};

// The parameters both classes declare, in their order: "MeshAffect",
// "speed", "offset", "deform" (float) and "mode" (int).
void DeclareWaveParameters(CModifier& modifier);
CWaveSettings ReadWaveSettings(const CModifier& modifier);

// The waved form of one vertex at demo time t: a = ((x + y + z) *
// MeshAffect + t) * speed + offset; the vertex moves by deform times
// cos(a) * normal in mode 1, else by deform times (sin a, cos a, 0).
Orka::Platform::SceneVertex WaveVertex(const Orka::Platform::SceneVertex& vertex,
                                       const CWaveSettings& settings, float t);

// The wave as a modifier step: the demo time read once per Apply; memo
// keeps the angles of one Apply.
Orka::Zef::CMeshGeometry* ApplyWave(const CModifier& modifier,
                                    const Orka::Zef::CMeshGeometry* input,
                                    Orka::Zef::CMeshGeometry& output, CVertexMemo& memo);

// The wave as a registered modifier class T: both registrations derive
// from it and add only their class name.
template <class T>
class CWaveModifier : public CMeshModifier<T> {
 public:
  CWaveModifier() { DeclareWaveParameters(*this); }
  Orka::Zef::CMeshGeometry* Apply(const Orka::Zef::CMeshGeometry* input) override {
    return ApplyWave(*this, input, this->output, memo_);
  }

 private:
  CVertexMemo memo_;
};

class CMeshModifierWave : public CWaveModifier<CMeshModifierWave> {
 public:
  static constexpr const char* kClassName = "Mosa::CMeshModifierWave";
};

class CMeshModifierMarchinCubes : public CWaveModifier<CMeshModifierMarchinCubes> {
 public:
  static constexpr const char* kClassName = "Mosa::CMeshModifierMarchinCubes";
};

}  // namespace Mosa
