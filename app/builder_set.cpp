// The builder set. Its members are the builders, in registry order: the
// effects, then the texture modifiers, the mesh modifiers and the operator
// modifier. Member order is construction order, and the reverse is
// destruction order.
#include "app/builder_set.h"

#include "demo/modifier_operate.h"
#include "patterns/builder.h"

namespace Orka::App {

struct CBuilderSet::Builders {
  // Effects: CEffect3DShape, CEffectDrawVisual, CEffectCamera, CEffectShader,
  // CEffectDrawMesh, CEffectDrawGroup, CEffectBass, CEffectClearScreen,
  // CEffectParticle, CEffectFlicker, CEffectParallax, CEffectMaze,
  // CEffectFrozenBars, CEffectFluidDynamics.
  // Texture modifiers: CTextureModifierEmptyTexture, CTextureModifierFile,
  // CTextureModifierAntInvasion, CTextureModifierRenderTarget.
  // Mesh modifiers: CMeshModifierKSC2Mosa, CMeshModifierDeform,
  // CMeshModifierTwist, CMeshModifierWave, CMeshModifierMarchinCubes.
  // Operator modifier: CModifierOperate.
  Patterns::CBuilder<Mosa::IMosaModifier, Mosa::CModifierOperate> modifierOperate;
};

CBuilderSet::CBuilderSet() : builders_(std::make_unique<Builders>()) {}

CBuilderSet::~CBuilderSet() = default;

}  // namespace Orka::App
