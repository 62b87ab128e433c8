// The builder set. Its members are the builders, in registry order: the
// effects, then the texture modifiers, the mesh modifiers and the operator
// modifier. Member order is construction order, and the reverse is
// destruction order.
#include "app/builder_set.h"

#include "demo/modifier_operate.h"
#include "demo/music_transport.h"
#include "effects/effect_3d_shape.h"
#include "effects/effect_bass.h"
#include "effects/effect_camera.h"
#include "effects/effect_clear_screen.h"
#include "effects/effect_draw_group.h"
#include "effects/effect_draw_mesh.h"
#include "effects/effect_draw_visual.h"
#include "effects/effect_flicker.h"
#include "effects/effect_fluid_dynamics.h"
#include "effects/effect_frozen_bars.h"
#include "effects/effect_maze.h"
#include "effects/effect_parallax.h"
#include "effects/effect_particle.h"
#include "effects/effect_shader.h"
#include "generators/mesh_modifier_deform.h"
#include "generators/mesh_modifier_ksc2mosa.h"
#include "generators/mesh_modifier_twist.h"
#include "generators/mesh_modifier_wave.h"
#include "generators/texture_modifier_ant_invasion.h"
#include "generators/texture_modifier_empty_texture.h"
#include "generators/texture_modifier_file.h"
#include "generators/texture_modifier_render_target.h"
#include "patterns/builder.h"

namespace Orka::App {

// Ties every concrete class listed here to the interface it is created through, by one CBuilder
// member whose construction enters the class in that interface's registry. Nothing in this file
// calls a member afterwards: lookups by name go through IBuilder, so the objects only have to
// exist. The set therefore has to be constructed before classes are listed or created by name.
// Defining the struct here keeps the effect and generator headers out of builder_set.h.
struct CBuilderSet::Builders {
  // Effects: CEffect3DShape, CEffectDrawVisual, CEffectCamera, CEffectShader,
  // CEffectDrawMesh, CEffectDrawGroup, CEffectBass, CEffectClearScreen,
  // CEffectParticle, CEffectFlicker, CEffectParallax, CEffectMaze,
  // CEffectFrozenBars, CEffectFluidDynamics.
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffect3DShape> effect3DShape;
  // The first template argument selects the interface, and with it the registry; the second is the
  // class that gets built. Order therefore counts only among members that share the first
  // argument.
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectDrawVisual> effectDrawVisual;
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectCamera> effectCamera;
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectShader> effectShader;
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectDrawMesh> effectDrawMesh;
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectDrawGroup> effectDrawGroup;
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectBass> effectBass;
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectClearScreen> effectClearScreen;
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectParticle> effectParticle;
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectFlicker> effectFlicker;
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectParallax> effectParallax;
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectMaze> effectMaze;
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectFrozenBars> effectFrozenBars;
  Patterns::CBuilder<Mosa::IEffect, Mosa::CEffectFluidDynamics> effectFluidDynamics;
  // Texture modifiers.
  Patterns::CBuilder<Mosa::ITextureModifier, Mosa::CTextureModifierEmptyTexture> emptyTexture;
  // RegisteredClasses() walks each registry in order, so moving a member within its group also
  // moves its class in the printed class list.
  Patterns::CBuilder<Mosa::ITextureModifier, Mosa::CTextureModifierFile> fileTexture;
  Patterns::CBuilder<Mosa::ITextureModifier, Mosa::CTextureModifierAntInvasion> antInvasion;
  Patterns::CBuilder<Mosa::ITextureModifier, Mosa::CTextureModifierRenderTarget> renderTarget;
  // Mesh modifiers.
  Patterns::CBuilder<Mosa::IMeshModifier, Mosa::CMeshModifierKSC2Mosa> ksc2Mosa;
  Patterns::CBuilder<Mosa::IMeshModifier, Mosa::CMeshModifierDeform> deform;
  Patterns::CBuilder<Mosa::IMeshModifier, Mosa::CMeshModifierTwist> twist;
  Patterns::CBuilder<Mosa::IMeshModifier, Mosa::CMeshModifierWave> wave;
  Patterns::CBuilder<Mosa::IMeshModifier, Mosa::CMeshModifierMarchinCubes> marchinCubes;
  // Operator modifier.
  Patterns::CBuilder<Mosa::IMosaModifier, Mosa::CModifierOperate> modifierOperate;
};

// The music effect's class is known from here on: its transport is the
// one the player and the editor hold and release the music through.
CBuilderSet::CBuilderSet() : builders_(std::make_unique<Builders>()) {
  Mosa::SetMusicTransport(&Mosa::CEffectBass::Transport());
}

CBuilderSet::~CBuilderSet() {
  if (&Mosa::GetMusicTransport() == &Mosa::CEffectBass::Transport())
    Mosa::SetMusicTransport(nullptr);
}

}  // namespace Orka::App
