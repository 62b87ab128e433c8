// Mosa::CMeshModifierTwist: turns every vertex of its input about the Z
// axis by an angle that combines a steady rotation ("anglespeed" radians
// per demo second) with a wave along Z ("multiplier" radians of amplitude,
// one period over "size" of height, frequency factor "speed"). "offset" is
// kept and edited but does not enter the computation.
#pragma once

#include "generators/mesh_modifier.h"
#include "generators/vertex_memo.h"

namespace Mosa {

class CMeshModifierTwist : public CMeshModifier<CMeshModifierTwist> {
 public:
  static constexpr const char* kClassName = "Mosa::CMeshModifierTwist";

  CMeshModifierTwist();

  // With "size" 0 the previous output is returned and input is not read.
  Orka::Zef::CMeshGeometry* Apply(const Orka::Zef::CMeshGeometry* input) override;

  // The twisted form of one vertex at demo time t. A z of exactly 0 becomes
  // 0.00001. Positions and normals turn by two different formulas.
  struct Settings {
    float anglespeed, speed, size, multiplier;
  };
  static Orka::Platform::SceneVertex TwistVertex(const Orka::Platform::SceneVertex& vertex,
                                                 const Settings& settings, float t);

 private:
  CVertexMemo memo_;  // the turn per height, for one Apply
};

}  // namespace Mosa
