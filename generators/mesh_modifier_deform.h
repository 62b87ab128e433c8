// Mosa::CMeshModifierDeform: moves every vertex of its input by a random
// amount per axis, up to half of "noise" either way. Run once per frame,
// it gives every drawer of the mesh the same displacement in that frame
// and a new one in the next.
#pragma once

#include "generators/mesh_modifier.h"

namespace Mosa {

class CMeshModifierDeform : public CMeshModifier<CMeshModifierDeform> {
 public:
  static constexpr const char* kClassName = "Mosa::CMeshModifierDeform";

  CMeshModifierDeform();

  // Per vertex three draws r1, r2, r3 in [-noise/2, noise/2): the vertex
  // moves by (r3, r2, r1); normal and texture coordinates stay.
  Orka::Zef::CMeshGeometry* Apply(const Orka::Zef::CMeshGeometry* input) override;
};

}  // namespace Mosa
