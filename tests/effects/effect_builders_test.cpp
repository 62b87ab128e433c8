// The effect builders made at process entry: all fourteen, in the order the
// registry lists them, each making an effect that reports its own class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/builder_set.h"
#include "demo/effect.h"
#include "demo/music_transport.h"
#include "effects/effect_bass.h"
#include "patterns/builder.h"

namespace Mosa::Testing {
namespace {

TEST(EffectBuildersTest, AreMadeInRegistryOrderAndRecreateTheirOwnClasses) {
  Orka::App::CBuilderSet builders;
  const std::vector<std::string> names = {
      "Mosa::CEffect3DShape",    "Mosa::CEffectDrawVisual", "Mosa::CEffectCamera",
      "Mosa::CEffectShader",     "Mosa::CEffectDrawMesh",   "Mosa::CEffectDrawGroup",
      "Mosa::CEffectBass",       "Mosa::CEffectClearScreen", "Mosa::CEffectParticle",
      "Mosa::CEffectFlicker",    "Mosa::CEffectParallax",   "Mosa::CEffectMaze",
      "Mosa::CEffectFrozenBars", "Mosa::CEffectFluidDynamics"};
  EXPECT_EQ(Orka::Patterns::IBuilder<IEffect>::RegisteredNames(), names);
  for (const std::string& name : names) {
    EffectPtr effect(Orka::Patterns::IBuilder<IEffect>::CreateByName(name));
    ASSERT_NE(effect, nullptr) << name;
    EXPECT_EQ(effect->GetClassName(), name);
  }
}

TEST(EffectBuildersTest, WhileTheyLiveTheMusicIsHeldThroughTheMusicEffect) {
  IMusicTransport* silent = &GetMusicTransport();
  {
    Orka::App::CBuilderSet builders;
    EXPECT_EQ(&GetMusicTransport(), &CEffectBass::Transport());
    CEffectBass::ResetSharedState();
    GetMusicTransport().Hold(true);
    EXPECT_TRUE(CEffectBass::GetSharedState().held);
    GetMusicTransport().Release();
    EXPECT_TRUE(CEffectBass::GetSharedState().held) << "a release keeps the hold";
    GetMusicTransport().Hold(false);
    EXPECT_FALSE(CEffectBass::GetSharedState().held);
  }
  EXPECT_EQ(&GetMusicTransport(), silent);
  EXPECT_NE(silent, &CEffectBass::Transport());
  CEffectBass::ResetSharedState();
}

}  // namespace
}  // namespace Mosa::Testing
