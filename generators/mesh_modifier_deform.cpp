// The random displacement modifier.
#include "generators/mesh_modifier_deform.h"

#include "generators/range_generator.h"

namespace Mosa {

CMeshModifierDeform::CMeshModifierDeform() {
  CParametrizableAgregation<float>::AddVariable("noise", 1.0f);
}

Orka::Zef::CMeshGeometry* CMeshModifierDeform::Apply(const Orka::Zef::CMeshGeometry* input) {
  const float a = CParametrizableAgregation<float>::GetValue("noise") * 0.5f;
  // The vertex is a copy, so the input mesh is untouched. With noise 1.0, a is 0.5.
  return DeformVertices(input, output, [a](Orka::Platform::SceneVertex vertex) {
    // Separate statements fix the order of the draws, which a single expression might not.
    const float r1 = RandomRange(-a, a);
    const float r2 = RandomRange(-a, a);
    const float r3 = RandomRange(-a, a);
    vertex.x += r3;
    vertex.y += r2;
    vertex.z += r1;
    return vertex;
  });
}

}  // namespace Mosa
