// The state a control tree is drawn in: whatever the effects left, the
// controls draw unblended, without depth, culling, lighting or a shader
// effect, over the picture area; the earlier state comes back after.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/button.h"
#include "controls/control_drawing.h"
#include "tests/controls/toolkit_fixture.h"

namespace Orka::Testing {
namespace {

using App::Controls::CButton;
using Platform::RenderState;

class DrawingScopeTest : public ToolkitTest {};

TEST_F(DrawingScopeTest, ControlsDrawUnblendedWhateverTheEffectsLeft) {
  Platform::Device& device = Device();
  // What an additive effect over a depth-tested scene leaves behind.
  device.SetRenderState(RenderState::kAlphaBlendEnable, 1);
  device.SetRenderState(RenderState::kSrcBlend, Platform::kBlendSrcAlpha);
  device.SetRenderState(RenderState::kDestBlend, Platform::kBlendOne);
  device.SetRenderState(RenderState::kZEnable, 1);
  device.SetRenderState(RenderState::kZWriteEnable, 1);
  device.SetRenderState(RenderState::kCullMode, Platform::kCullCW);
  device.SetRenderState(RenderState::kLighting, 1);
  const Platform::Viewport small{10, 20, 100, 50, 0.0f, 1.0f};
  device.SetViewport(small);
  auto effect = Device().CreateEffectFromFile("/nonexistent.fx", nullptr);
  app->SetCurrentEffect(effect.get(), "Specular");

  auto* button = new CButton({0.0f, 0.5f, 0.0f, 0.5f});
  const std::vector<DrawnRect> drawn = DrawTree({button});
  ASSERT_EQ(drawn.size(), 2u);
  for (const Platform::RecordedCall& draw : Device().Draws()) {
    EXPECT_FALSE(draw.draw.alphaBlendEnable);
    EXPECT_FALSE(draw.draw.zEnable);
    EXPECT_FALSE(draw.draw.zWriteEnable);
    EXPECT_EQ(draw.draw.cullMode, Platform::kCullNone);
    EXPECT_FALSE(draw.draw.lighting);
    EXPECT_EQ(draw.draw.viewport, app->GetPictureViewport());
    EXPECT_EQ(draw.draw.effect, nullptr);
  }
  // The face is the grey its RGB says; with the effect current, the
  // untextured face would have bound nothing on stage 0.
  EXPECT_EQ(drawn[1].color & 0xFFFFFF, 0x646464u);
  EXPECT_EQ(Device().CountOf(Platform::CallKind::kEffectSetTexture), 0u);
  EXPECT_THAT(Device().Texts(), ::testing::SizeIs(1));

  // Back as the effects left it.
  EXPECT_EQ(device.GetRenderState(RenderState::kAlphaBlendEnable), 1u);
  EXPECT_EQ(device.GetRenderState(RenderState::kZEnable), 1u);
  EXPECT_EQ(device.GetRenderState(RenderState::kZWriteEnable), 1u);
  EXPECT_EQ(device.GetRenderState(RenderState::kCullMode), Platform::kCullCW);
  EXPECT_EQ(device.GetRenderState(RenderState::kLighting), 1u);
  EXPECT_EQ(device.GetViewport(), small);
  EXPECT_EQ(app->GetCurrentEffect(), effect.get());
  EXPECT_EQ(app->GetTechnique(), "Specular");
  app->SetCurrentEffect(nullptr, "");
}

TEST_F(DrawingScopeTest, ScissoringStaysOnOverTheWholePicture) {
  Device().SetBackBufferSize(1280, 768);  // a picture area with side bars
  framework.Resize(1280, 768);
  auto* button = new CButton({0.0f, 1.0f, 0.0f, 1.0f});
  DrawTree({button});
  const Platform::Viewport picture = app->GetPictureViewport();
  EXPECT_EQ(Device().GetRenderState(RenderState::kScissorTestEnable), 1u);
  EXPECT_EQ(Device().GetScissorRect(),
            (Platform::PixelRect{int32_t(picture.x), 0, int32_t(picture.x + picture.width), 768}));
  // The button fills the picture area, not the back buffer.
  const std::vector<DrawnRect> drawn = DrawnRects(Device());
  ASSERT_FALSE(drawn.empty());
  EXPECT_NEAR(drawn[0].left, picture.x + 0.001f * picture.width, 0.01f);
}

}  // namespace
}  // namespace Orka::Testing
