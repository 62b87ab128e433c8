// The shader effect: the blend-mode table, the fixed pipeline, the effect
// file compiled on demand and across device resets, the technique, and
// the texture it binds.
#include <gtest/gtest.h>

#include <fstream>

#include "effects/effect_shader.h"
#include "scene_effect_fixture.h"
#include "tests/support/child_process.h"

namespace Mosa::Testing {
namespace {

using Platform::CallKind;
using Platform::RenderState;

// A blend value that no blend mode sets, which the device takes both as a
// blend factor and as a blend-factor colour.
constexpr uint32_t kUntouched = Platform::kBlendDestAlpha;

class ShaderTest : public SceneEffectTest {
 protected:
  // Both files hold the same text, so tests tell them apart by path alone. The texture is
  // registered as "tex2", the default of the shader's "texture" parameter, so a test gets a bound
  // texture without naming one.
  ShaderTest() {
    std::ofstream(folder.File("a.fx")) << "technique Specular\n";
    std::ofstream(folder.File("b.fx")) << "technique Specular\n";
    SetString("FXFile", folder.File("a.fx"));
    texture = MakeTexture();
    AddTextureObject("tex2", texture);
  }

  void SetString(const char* name, const std::string& value) {
    Params<std::string>(shader).SetValue(name, value);
  }
  uint32_t State(RenderState state) const { return device.GetRenderState(state); }
  // Counts calls still in the device's log, failed ones included, so ClearLog sets it back to
  // zero.
  size_t Compilations() const { return device.CountOf(CallKind::kCreateEffectFromFile); }

  // Declared before the shader and so destroyed after it: the effect files exist for as long as
  // the shader does.
  TempFolder folder;
  CEffectShader shader;
  Orka::Zef::CTexture* texture = nullptr;
};

TEST_F(ShaderTest, EveryBlendModeSetsItsRowOfStates) {
  struct Row {
    int mode;
    bool alphaBlend;
    uint32_t src, dest, factor;  // kUntouched: left as they were
  } rows[] = {
      {0, false, kUntouched, kUntouched, kUntouched},
      {1, true, Platform::kBlendSrcColor, Platform::kBlendInvSrcColor, kUntouched},
      {2, true, Platform::kBlendBlendFactor, Platform::kBlendBlendFactor, 0xFFFFFFFF},
      {3, true, Platform::kBlendInvSrcColor, Platform::kBlendInvDestColor, kUntouched},
      {4, true, Platform::kBlendInvSrcColor, Platform::kBlendInvDestColor, kUntouched},
      {5, true, Platform::kBlendBothSrcAlpha, Platform::kBlendOne, kUntouched},
      {6, true, Platform::kBlendInvSrcAlpha, Platform::kBlendInvDestColor, kUntouched},
      {7, false, kUntouched, kUntouched, kUntouched},
      {-1, false, kUntouched, kUntouched, kUntouched},
  };
  // Modes 7 and -1 lie on either side of the table and must act like mode 0: blending off, the
  // other states left alone.
  for (const Row& row : rows) {
    // Starts from the opposite of the expected value, so a mode that never writes the state fails.
    device.SetRenderState(RenderState::kAlphaBlendEnable, row.alphaBlend ? 0 : 1);
    device.SetRenderState(RenderState::kSrcBlend, kUntouched);
    device.SetRenderState(RenderState::kDestBlend, kUntouched);
    device.SetRenderState(RenderState::kBlendFactor, kUntouched);
    Params<int>(shader).SetValue("blend", row.mode);
    shader.Render(0.0);
    EXPECT_EQ(State(RenderState::kAlphaBlendEnable), row.alphaBlend ? 1u : 0u) << "mode " << row.mode;
    EXPECT_EQ(State(RenderState::kSrcBlend), row.src) << "mode " << row.mode;
    EXPECT_EQ(State(RenderState::kDestBlend), row.dest) << "mode " << row.mode;
    // Mode 2 gives 0xFFFFFFFF here because "blendfactor" is still at its default of 1.0.
    EXPECT_EQ(State(RenderState::kBlendFactor), row.factor) << "mode " << row.mode;
  }
}

TEST_F(ShaderTest, TheBlendFactorByteIsReplicatedIntoEveryChannel) {
  struct Case {
    float factor;
    uint32_t state;
  } cases[] = {
      {1.0f, 0xFFFFFFFF}, {2.0f, 0xFFFFFFFF},  // held at 255
      {0.5f, 0x7F7F7F7F},                      // 127.5 truncated
      {0.2f, 0x33333333}, {0.0f, 0x00000000},
      {-0.5f, 0x00000000},  // below 0 adds nothing rather than wrapping round
  };
  // Of the modes in the table, 2 is the one that writes the blend factor state.
  Params<int>(shader).SetValue("blend", 2);
  for (const Case& c : cases) {
    Params<float>(shader).SetValue("blendfactor", c.factor);
    shader.Render(0.0);
    // The factor is scaled by 255, cut to a whole byte and repeated four times: 0.2 gives 51,
    // which is 0x33, so the state is 0x33333333.
    EXPECT_EQ(State(RenderState::kBlendFactor), c.state) << "factor " << c.factor;
  }
}

TEST_F(ShaderTest, BlendStatesAreSetBeforeAnythingElse) {
  Params<int>(shader).SetValue("blend", 1);
  // Drops the calls made during setup, so the front of the log belongs to Render.
  device.ClearLog();
  shader.Render(0.0);
  const auto& calls = device.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().kind, CallKind::kSetRenderState);
  EXPECT_EQ(calls.front().state, RenderState::kAlphaBlendEnable);
}

TEST_F(ShaderTest, FixedPipelineDropsTheEffectAndBindsTheTextureToStageZero) {
  shader.Render(0.0);  // an effect first
  ASSERT_NE(engine.GetCurrentEffect(), nullptr);
  Params<bool>(shader).SetValue("FixedPipeline", true);
  // Must follow the first Render, which would reset the world to identity on the effect path.
  engine.SetWorldTranslation(1, 2, 3);
  // Also forgets the first frame's compilation, so the count below covers the fixed pipeline frame
  // alone.
  device.ClearLog();
  shader.Render(0.0);
  EXPECT_EQ(engine.GetCurrentEffect(), nullptr);
  EXPECT_EQ(engine.GetTechnique(), "");
  EXPECT_EQ(device.GetTexture(0), texture->GetDeviceTexture());
  EXPECT_EQ(engine.GetCurrentTexture(), texture);
  EXPECT_EQ(Compilations(), 0u) << "nothing is compiled for the fixed pipeline";
  // The world is left as it was.
  EXPECT_EQ(engine.World().m[3][0], 1.0f);
}

TEST_F(ShaderTest, WithAnEffectTheTechniqueIsSelectedTheWorldResetAndTheTextureBound) {
  SetString("Technique", "Diffuse");
  // A world other than identity, so that the reset can be seen.
  engine.SetWorldTranslation(1, 2, 3);
  shader.Render(0.0);
  ASSERT_NE(shader.GetEffect(), nullptr);
  EXPECT_EQ(engine.GetCurrentEffect(), shader.GetEffect());
  EXPECT_EQ(engine.GetTechnique(), "Diffuse");
  EXPECT_EQ(engine.World(), Platform::Matrix::Identity());
  const auto* effect = dynamic_cast<const Platform::RecordingEffect*>(shader.GetEffect());
  ASSERT_NE(effect, nullptr);
  // With an effect current the texture goes to its txScene parameter instead of stage 0.
  EXPECT_EQ(effect->GetTexture("txScene"), texture->GetDeviceTexture());
}

TEST_F(ShaderTest, AnUnknownTextureBindsNoTexture) {
  SetString("texture", "nothing");
  Params<bool>(shader).SetValue("FixedPipeline", true);
  // Binds a real texture behind the engine's back, so the null found afterwards must come from
  // Render.
  device.SetTexture(0, texture->GetDeviceTexture());
  shader.Render(0.0);
  EXPECT_EQ(device.GetTexture(0), nullptr);
  // The engine's idea of the current texture falls back to the placeholder while the device stage
  // holds null.
  EXPECT_EQ(engine.GetCurrentTexture(), engine.GetPlaceholderTexture());
}

TEST_F(ShaderTest, ChangingTheFileRecompilesOnTheNextFrameAndSoDoesGoingBack) {
  shader.Render(0.0);
  shader.Render(0.1);
  EXPECT_EQ(Compilations(), 1u) << "the same file is compiled once";
  EXPECT_EQ(shader.GetCompiledFileName(), folder.File("a.fx"));

  SetString("FXFile", folder.File("b.fx"));
  shader.Render(0.2);
  SetString("FXFile", folder.File("a.fx"));
  shader.Render(0.3);
  const auto compiles = device.CallsOf(CallKind::kCreateEffectFromFile);
  // The first frame compiles a.fx, the second nothing, then b.fx and a.fx once each: three in all.
  // Going back to a.fx compiles afresh, since no earlier result is kept.
  ASSERT_EQ(compiles.size(), 3u);
  EXPECT_EQ(compiles[1].path, folder.File("b.fx"));
  EXPECT_EQ(compiles[2].path, folder.File("a.fx"));
  EXPECT_EQ(device.LiveEffects(), 1) << "each recompilation frees the effect before";
  // The engine must have moved on to the newest effect, as the one it held before has been freed.
  EXPECT_EQ(engine.GetCurrentEffect(), shader.GetEffect());
}

TEST_F(ShaderTest, AFileThatDoesNotCompileLeavesTheFixedPathAndLogsWhy) {
  SetString("FXFile", folder.File("missing.fx"));
  shader.Render(0.0);
  EXPECT_EQ(shader.GetEffect(), nullptr);
  EXPECT_EQ(engine.GetCurrentEffect(), nullptr);
  // The technique name is still passed on although there is no effect to select it in.
  EXPECT_EQ(engine.GetTechnique(), "Specular");
  // The file's line, then the device's log.
  ASSERT_EQ(DebugLines().size(), 2u);
  EXPECT_EQ(DebugLines()[0], "ERROR: effect file " + folder.File("missing.fx") +
                                 " cannot be opened: No such file or directory\n");
  EXPECT_NE(DebugLines()[1].find("missing.fx"), std::string::npos) << DebugLines()[1];
  EXPECT_EQ(DebugLines()[1].back(), '\n');
  // Without an effect the texture goes to stage 0.
  EXPECT_EQ(device.GetTexture(0), texture->GetDeviceTexture());
  // Not retried every frame: the name has not changed.
  shader.Render(0.1);
  EXPECT_EQ(Compilations(), 1u);
}

TEST_F(ShaderTest, DeviceLossFreesTheEffectAndResetCompilesItAgain) {
  shader.Render(0.0);
  ASSERT_EQ(device.LiveEffects(), 1);
  LoseDevice();
  EXPECT_EQ(device.LiveEffects(), 0);
  EXPECT_EQ(shader.GetEffect(), nullptr);
  // The engine must not keep drawing with the freed effect.
  EXPECT_EQ(engine.GetCurrentEffect(), nullptr);
  // The reset itself compiles, before any Render: the count is already 2 here and the next frame
  // adds nothing.
  ResetDevice();
  EXPECT_EQ(device.LiveEffects(), 1);
  EXPECT_EQ(Compilations(), 2u);
  shader.Render(0.1);
  // The reset does not have to make the effect current; the following Render does.
  EXPECT_EQ(engine.GetCurrentEffect(), shader.GetEffect());
  EXPECT_EQ(Compilations(), 2u);
}

TEST_F(ShaderTest, DestroyingTheShaderLetsGoOfTheEngineEffect) {
  {
    // Lives in its own block so that its destructor runs before the checks. The fixture's shader
    // is not rendered here, so no other effect is alive to be counted.
    CEffectShader other;
    Params<std::string>(other).SetValue("FXFile", folder.File("b.fx"));
    other.Render(0.0);
    ASSERT_NE(engine.GetCurrentEffect(), nullptr);
  }
  EXPECT_EQ(engine.GetCurrentEffect(), nullptr);
  EXPECT_EQ(device.LiveEffects(), 0);
}

TEST_F(ShaderTest, DeactivateReturnsToTheFixedPipeline) {
  shader.Render(0.0);
  shader.Deactivate();
  EXPECT_EQ(engine.GetCurrentEffect(), nullptr);
  EXPECT_EQ(engine.GetTechnique(), "");
}

TEST_F(ShaderTest, DeclaresItsParametersWithTheirDefaults) {
  CEffectShader fresh;
  // The checks go by index, so the order in which the parameters are declared is part of what is
  // tested.
  const auto& strings = Params<std::string>(fresh).variables;
  ASSERT_EQ(strings.size(), 3u);
  EXPECT_EQ(strings[0].GetName(), "texture");
  EXPECT_EQ(strings[0].GetStoredValue(), "tex2");
  EXPECT_EQ(strings[1].GetName(), "FXFile");
  EXPECT_EQ(strings[1].GetStoredValue(), "BasicShaders.fx");
  EXPECT_EQ(strings[2].GetName(), "Technique");
  EXPECT_EQ(strings[2].GetStoredValue(), "Specular");
  EXPECT_EQ(Params<bool>(fresh).GetValue("FixedPipeline"), false);
  EXPECT_EQ(Params<int>(fresh).GetValue("blend"), 0);
  EXPECT_EQ(Params<float>(fresh).GetValue("blendfactor"), 1.0f);
  // Construction compiles nothing; the first Render does that.
  EXPECT_EQ(fresh.GetEffect(), nullptr);
  EXPECT_EQ(fresh.GetCompiledFileName(), "");
}

}  // namespace
}  // namespace Mosa::Testing
