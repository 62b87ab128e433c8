// A small control tree drawn on the OpenGL device, headless, over what a
// demo left on screen (a dark picture, blending on): frames, faces and
// thumbs show as their RGB says, text is readable, list rows are clipped.
// Compared with tests/golden/controls/; scripts/update-golden.sh rewrites
// the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/control_drawing.h"
#include "controls/h_scroll_bar.h"
#include "controls/list.h"
#include "controls/panel.h"
#include "controls/text_box.h"
#include "platform/services/recording_services.h"
#include "tests/support/golden_image.h"
#include "tests/support/headless_engine.h"

namespace Orka::Testing {
namespace {

using App::Controls::CButton;
using App::Controls::CHScrollBar;
using App::Controls::CList;
using App::Controls::CPanel;
using App::Controls::CTextBox;

constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr Platform::Color kDemoBackground = 0xFF102040;

class GoldenControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!headless.Start(kWidth, kHeight)) GTEST_SKIP() << headless.Error();
  }
  void TearDown() override {
    App::ReleaseAllControls();
    headless.Stop();
  }

  uint32_t PixelAt(const std::vector<uint32_t>& argb, float x, float y) const {
    return argb[static_cast<size_t>(y * kHeight) * kWidth + static_cast<size_t>(x * kWidth)] &
           0xFFFFFF;
  }

  Platform::ScopedRecordingServices services;
  HeadlessEngine headless;
};

TEST_F(GoldenControlsTest, ControlTree) {
  auto* panel = new CPanel({0.05f, 0.55f, 0.05f, 0.6f});
  auto* button = new CButton({0.1f, 0.25f, 0.1f, 0.14f}, "Create");
  auto* box = new CTextBox({0.1f, 0.4f, 0.2f, 0.24f});
  box->text = "demo.dem";
  auto* bar = new CHScrollBar({0.1f, 0.5f, 0.3f, 0.34f}, 0.0, 1000.0, 1.0);
  bar->value = 250.0;
  auto* list = new CList({0.1f, 0.4f, 0.38f, 0.55f});
  for (int i = 0; i < 12; ++i) list->AddItem("Mosa::CEffect" + std::to_string(i), nullptr);
  list->topIndex = list->scrollBar->position = 1;
  list->GetItem(2);
  for (App::CControl* child : std::vector<App::CControl*>{button, box, bar, list})
    panel->AddChild(child);
  auto* exit = new CButton({0.7f, 0.85f, 0.1f, 0.14f}, "Exit");
  App::AssignFocusedControl(box);

  Platform::Device& device = *headless.Device();
  device.Clear(Platform::kClearTarget | Platform::kClearZBuffer, kDemoBackground, 1.0f, 0);
  ASSERT_TRUE(Platform::Succeeded(device.BeginScene()));
  // As a blended effect leaves it.
  device.SetRenderState(Platform::RenderState::kAlphaBlendEnable, 1);
  device.SetRenderState(Platform::RenderState::kSrcBlend, Platform::kBlendSrcAlpha);
  device.SetRenderState(Platform::RenderState::kDestBlend, Platform::kBlendInvSrcAlpha);
  App::CControl* roots[] = {panel, exit};
  App::DrawControls(roots);
  device.EndScene();
  std::vector<uint32_t> argb;
  ASSERT_TRUE(Platform::Succeeded(device.ReadBackBuffer(&argb)));

  // Colours of alpha 0 or 1 show as their RGB.
  EXPECT_EQ(PixelAt(argb, 0.3f, 0.58f), 0xFFFFFFu) << "panel inner area";
  EXPECT_EQ(PixelAt(argb, 0.053f, 0.3f), 0x000000u) << "panel frame";
  EXPECT_EQ(PixelAt(argb, 0.108f, 0.13f), 0x646464u) << "button face";
  EXPECT_EQ(PixelAt(argb, 0.2f, 0.203f), 0xFFFF00u) << "focused frame";
  EXPECT_EQ(PixelAt(argb, 0.9f, 0.5f), kDemoBackground & 0xFFFFFF) << "demo around";
  // Text: black glyph pixels on the grey face.
  int dark = 0;
  for (float x = 0.15f; x < 0.2f; x += 0.001f)
    if (PixelAt(argb, x, 0.12f) < 0x303030u) ++dark;
  EXPECT_GT(dark, 3) << "the caption is drawn in black";
  // The row the list's bottom edge cuts does not draw over the frame.
  for (float x = 0.15f; x < 0.3f; x += 0.001f)
    ASSERT_EQ(PixelAt(argb, x, 0.547f), 0x000000u) << x;

  EXPECT_TRUE(MatchesGolden("controls", "control_tree", kWidth, kHeight, argb));
}

}  // namespace
}  // namespace Orka::Testing
