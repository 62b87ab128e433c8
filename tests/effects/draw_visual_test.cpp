// The visual effect: the textured rectangle, the fade through the blend
// factor, and depth turned off for the draw and on again after it.
#include <gtest/gtest.h>

#include "effects/effect_draw_visual.h"
#include "scene_effect_fixture.h"

namespace Mosa::Testing {
namespace {

using Platform::RenderState;

// Checks the state a textured rectangle is drawn with and the state left on the device afterwards.
// The constructor registers a texture under a name and points the effect at it; tests then set
// parameters by name, render at a local time and inspect the one recorded draw. The recorded call
// carries the states in force during the draw, whereas GetRenderState reads what remains after it,
// so the two can rightly differ.
class DrawVisualTest : public SceneEffectTest {
 protected:
  DrawVisualTest() {
    texture = MakeTexture();
    AddTextureObject("picture", texture);
    SetString("texture", "picture");
  }

  void SetFloat(const char* name, float value) {
    Params<float>(visual).SetValue(name, value);
  }
  void SetBool(const char* name, bool value) {
    Params<bool>(visual).SetValue(name, value);
  }
  void SetString(const char* name, const std::string& value) {
    Params<std::string>(visual).SetValue(name, value);
  }

  // The only draw since the log was cleared.
  Platform::RecordedCall OnlyDraw() {
    const auto draws = device.Draws();
    EXPECT_EQ(draws.size(), 1u);
    // An empty log yields a default call, so that the caller can go on after the failed
    // expectation without indexing nothing.
    return draws.empty() ? Platform::RecordedCall{} : draws[0];
  }

  CEffectDrawVisual visual;
  Orka::Zef::CTexture* texture = nullptr;
};

TEST_F(DrawVisualTest, DrawsTheTextureInItsRectangleWithDepthOffThenTurnsDepthOn) {
  SetFloat("x1", 0.25f);
  SetFloat("x2", 0.75f);
  SetFloat("y1", 0.5f);
  SetFloat("y2", 1.0f);
  visual.Render(0.0);
  const auto draw = OnlyDraw();
  EXPECT_FALSE(draw.draw.zEnable);
  EXPECT_FALSE(draw.draw.zWriteEnable);
  EXPECT_EQ(draw.draw.texture0, texture->GetDeviceTexture());
  EXPECT_EQ(draw.primitive, Platform::PrimitiveType::kTriangleFan);
  const auto corners = draw.ScreenVertices();
  ASSERT_EQ(corners.size(), 4u);
  // Corners are fractions of the target, here 1024 by 768, less half a pixel: 0.25 * 1024 - 0.5 =
  // 255.5 and 0.5 * 768 - 0.5 = 383.5. Corner 2 of the fan lies diagonally opposite corner 0.
  EXPECT_EQ(corners[0].x, 255.5f);
  EXPECT_EQ(corners[0].y, 383.5f);
  EXPECT_EQ(corners[2].x, 767.5f);
  EXPECT_EQ(corners[2].y, 767.5f);
  for (const auto& corner : corners) EXPECT_EQ(corner.diffuse, 0x00FFFFFFu);
  // Depth was off in the recorded draw but is on here, so later effects can depth test again.
  EXPECT_EQ(device.GetRenderState(RenderState::kZEnable), 1u);
  EXPECT_EQ(device.GetRenderState(RenderState::kZWriteEnable), 1u);
}

TEST_F(DrawVisualTest, WithoutFadeTheBlendingOfEarlierEffectsStays) {
  device.SetRenderState(RenderState::kAlphaBlendEnable, 1);
  device.SetRenderState(RenderState::kSrcBlend, Platform::kBlendSrcAlpha);
  device.SetRenderState(RenderState::kDestBlend, Platform::kBlendInvSrcAlpha);
  // An arbitrary factor that no fade could produce, since a fade writes the same byte four times;
  // at 0.5 s over the default span it would write 0x7F7F7F7F.
  device.SetRenderState(RenderState::kBlendFactor, 0x12345678);
  visual.Render(0.5);
  const auto draw = OnlyDraw();
  EXPECT_TRUE(draw.draw.alphaBlendEnable);
  EXPECT_EQ(draw.draw.srcBlend, Platform::kBlendSrcAlpha);
  EXPECT_EQ(draw.draw.destBlend, Platform::kBlendInvSrcAlpha);
  EXPECT_EQ(draw.draw.blendFactor, 0x12345678u);
}

TEST_F(DrawVisualTest, TheFadeSetsTheBlendFactorFromTheLocalTime) {
  // The expected factor is t / (end - start), held to 0..1, subtracted from 1 for a fade out, then
  // scaled by 255 and cut to a whole number. At 0.25 s of a one second fade out that is 0.75 * 255
  // = 191.25, so 191; at 1 s of a four second fade in, 63.75 gives 63.
  struct Case {
    double t;
    float start, end;
    bool fadeIn;
    uint8_t factor;
  } cases[] = {
      {0.0, 0, 1, true, 0},       {0.5, 0, 1, true, 127},    {1.0, 0, 1, true, 255},
      {3.0, 0, 1, true, 255},     {0.0, 0, 1, false, 255},   {0.25, 0, 1, false, 191},
      {2.0, 0, 1, false, 0},      {1.0, 0, 4, true, 63},
      // The local time is not offset by the start: 0.5 s of a span of 1.
      {0.5, 1, 2, true, 127},
      // Equal ends: a span of 0.001 s, after which a fade out is at 0.
      {0.0005, 0, 0, false, 127}, {0.002, 0, 0, false, 0},   {0.002, 0, 0, true, 255},
      // A span that runs backwards holds at the start of the fade.
      {0.5, 1, 0, true, 0},
  };
  SetBool("dofade", true);
  for (const Case& c : cases) {
    SetFloat("startfade", c.start);
    SetFloat("endfade", c.end);
    SetBool("isin", c.fadeIn);
    // The same effect renders every case, so without this OnlyDraw would count the draws of
    // earlier cases too.
    device.ClearLog();
    visual.Render(c.t);
    const auto draw = OnlyDraw();
    const std::string what = "t " + TimeText(c.t) + " span " + TimeText(c.start) + ".." +
                             TimeText(c.end) + (c.fadeIn ? " in" : " out");
    EXPECT_TRUE(draw.draw.alphaBlendEnable) << what;
    // Source and destination use the same factor, not a factor and its inverse, so what is already
    // on the target is scaled along with the picture.
    EXPECT_EQ(draw.draw.srcBlend, Platform::kBlendBlendFactor) << what;
    EXPECT_EQ(draw.draw.destBlend, Platform::kBlendBlendFactor) << what;
    // The multiplication copies the byte into all four channels: 127 is 0x7F and becomes
    // 0x7F7F7F7F.
    EXPECT_EQ(draw.draw.blendFactor, c.factor * 0x01010101u) << what;
    // Blending is left as the fade set it.
    EXPECT_EQ(device.GetRenderState(RenderState::kAlphaBlendEnable), 1u) << what;
  }
}

TEST_F(DrawVisualTest, AnUnknownTextureDrawsUntextured) {
  SetString("texture", "missing");
  // Binding a texture beforehand makes the null meaningful: the effect has to unbind it, not just
  // leave the stage alone.
  device.SetTexture(0, texture->GetDeviceTexture());
  visual.Render(0.0);
  EXPECT_EQ(OnlyDraw().draw.texture0, nullptr);
}

TEST_F(DrawVisualTest, DeclaresItsParametersWithTheirDefaults) {
  // The fixture's own effect already has its texture parameter changed, so defaults are read from
  // a new one.
  CEffectDrawVisual fresh;
  const auto& floats = Params<float>(fresh).variables;
  const char* names[] = {"x1", "y1", "x2", "y2", "startfade", "endfade"};
  const float defaults[] = {0, 0, 1, 1, 0, 1};
  // The names are compared by index, so declaration order is part of the check; the size is
  // asserted first because the loop indexes both arrays of six.
  ASSERT_EQ(floats.size(), 6u);
  for (size_t i = 0; i < floats.size(); ++i) {
    EXPECT_EQ(floats[i].GetName(), names[i]);
    EXPECT_EQ(floats[i].GetStoredValue(), defaults[i]);
  }
  const auto& bools = Params<bool>(fresh).variables;
  ASSERT_EQ(bools.size(), 2u);
  EXPECT_EQ(bools[0].GetName(), "dofade");
  EXPECT_EQ(bools[1].GetName(), "isin");
  EXPECT_EQ(Params<std::string>(fresh).GetValue("texture"), "0");
}

}  // namespace
}  // namespace Mosa::Testing
