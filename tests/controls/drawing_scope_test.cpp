// The state a control tree is drawn in: whatever the effects left, the
// controls draw unblended, without depth, culling, lighting or a shader
// effect, over the picture area; the earlier state comes back after.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/button.h"
#include "controls/control_drawing.h"
#include "engine/texture.h"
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

TEST_F(DrawingScopeTest, TheTextureTheEffectsLeftIsCurrentAgainAfterwards) {
  Zef::CTexture texture;
  texture.SetDeviceTexture(Device().CreateTexture(2, 2, 1, Platform::Format::kA8R8G8B8,
                                                  Platform::Pool::kManaged));
  app->SetTexture(&texture);
  auto* button = new CButton({0.0f, 0.5f, 0.0f, 0.5f});
  DrawTree({button});
  EXPECT_EQ(app->GetCurrentTexture(), &texture);
  EXPECT_EQ(Device().GetTexture(0), texture.GetDeviceTexture());
  app->SetTexture(nullptr);
}

TEST_F(DrawingScopeTest, ControlsDrawScissoredToThePictureAreaOfAWideBackBuffer) {
  framework.Resize(1280, 768);  // a picture area with bars at the sides
  auto* button = new CButton({0.0f, 1.0f, 0.0f, 1.0f});
  const std::vector<DrawnRect> drawn = DrawTree({button});
  const Platform::Viewport picture = app->GetPictureViewport();
  ASSERT_EQ(picture.x, 128u);
  const Platform::PixelRect whole{128, 0, 1152, 768};
  ASSERT_EQ(drawn.size(), 2u);
  for (const DrawnRect& rect : drawn) {
    EXPECT_TRUE(rect.scissor);
    EXPECT_EQ(rect.scissorRect, whole);
  }
  // The button fills the picture area, not the back buffer.
  EXPECT_NEAR(drawn[0].left, 128 + 0.001f * 1024, 0.01f);
  // Scissoring is off again, as the demo had it.
  EXPECT_EQ(Device().GetRenderState(RenderState::kScissorTestEnable), 0u);
}

TEST_F(DrawingScopeTest, HiddenControlsAreNotDrawn) {
  auto* shown = new CButton({0.0f, 0.5f, 0.0f, 0.5f});
  auto* hidden = new CButton({0.5f, 1.0f, 0.0f, 0.5f});
  hidden->SetVisible(false);
  auto* parent = new App::CControl({0.0f, 1.0f, 0.5f, 1.0f});
  auto* hiddenChild = new CButton({0.1f, 0.2f, 0.6f, 0.7f});
  auto* shownChild = new CButton({0.3f, 0.4f, 0.6f, 0.7f});
  parent->AddChild(hiddenChild);
  parent->AddChild(shownChild);
  hiddenChild->SetVisible(false);
  const std::vector<DrawnRect> drawn = DrawTree({shown, hidden, parent});
  ASSERT_EQ(drawn.size(), 6u);  // two rectangles each: shown, parent, shownChild
  EXPECT_TRUE(Covers(drawn[4], App::FrameRect(*shownChild)));
}

}  // namespace
}  // namespace Orka::Testing
