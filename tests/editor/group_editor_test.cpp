// The timeline frame: its children, the ruler click that seeks, and the
// preview that the frame advances.
#include "editor/group_editor.h"

#include <gtest/gtest.h>

#include "controls/button.h"
#include "controls/h_scroll_bar.h"
#include "tests/editor/widget_test_support.h"

namespace Mosa::Testing {
namespace {

using Orka::Zef::CRect;

using GroupEditorTest = TimelineTest;

TEST_F(GroupEditorTest, BuildsTheStripTheScrollBarAndTheZoomButtons) {
  ASSERT_EQ(editor->children.size(), 4u);
  EXPECT_EQ(editor->children[0], panel);
  EXPECT_TRUE(SameRect(*panel, kStrip));

  EXPECT_EQ(editor->children[1], editor->scrollBar);
  EXPECT_EQ(panel->scrollBar, editor->scrollBar);
  EXPECT_TRUE(SameRect(*editor->scrollBar, CRect{0.3f, 0.9f, 0.95f, 1.0f}));
  EXPECT_EQ(editor->scrollBar->min, 0.0);
  EXPECT_EQ(editor->scrollBar->max, 1000.0);
  EXPECT_EQ(editor->scrollBar->step, 1.0);

  EXPECT_EQ(editor->children[2], editor->zoomInButton);
  EXPECT_EQ(editor->zoomInButton->text, "+");
  EXPECT_TRUE(SameRect(*editor->zoomInButton, CRect{0.9f, 0.95f, 0.95f, 1.0f}));
  EXPECT_EQ(editor->children[3], editor->zoomOutButton);
  EXPECT_EQ(editor->zoomOutButton->text, "-");
  EXPECT_TRUE(SameRect(*editor->zoomOutButton, CRect{0.95f, 1.0f, 0.95f, 1.0f}));
}

TEST_F(GroupEditorTest, TheScrollBarStepsMoveTheWindow) {
  panel->viewStart = 0.0f;
  panel->viewEnd = 0.5f;
  editor->scrollBar->value = 500.0;
  // ">" at the right end of the bar: one step of a thousandth.
  ClickAt(0.89f, 0.975f);
  EXPECT_NEAR(panel->viewStart, 0.5f * 0.501f, 1e-6f);
  EXPECT_NEAR(panel->viewEnd - panel->viewStart, 0.5f, 1e-6f);
}

TEST_F(GroupEditorTest, ARulerClickSeeksTheDemoAndThePreview) {
  main->length = 120.0;
  ClickAt(0.65f, 0.74f);  // 0.015 below the top edge: the ruler
  ASSERT_EQ(host.seeks.size(), 1u);
  const double t = panel->XToTime(app->GetMouseX());
  EXPECT_NEAR(host.seeks[0].time, t, 1e-9);
  EXPECT_NEAR(t, 60.0, 0.2);
  EXPECT_EQ(host.seeks[0].group, main);
  EXPECT_FALSE(editor->IsPlaying());
  EXPECT_NEAR(editor->PreviewTime(), t, 1e-9);
  EXPECT_NEAR(editor->preview.pausedTime, t, 1e-9);
  EXPECT_NEAR(panel->cursorTime, t, 1e-9);

  // Below the ruler: the strip's click, no seek.
  ClickAt(0.65f, 0.8f);
  EXPECT_EQ(host.seeks.size(), 1u);

  // Left of the strip: the start, not a time before it.
  ClickAt(0.305f, 0.74f);
  ASSERT_EQ(host.seeks.size(), 2u);
  EXPECT_EQ(host.seeks[1].time, 0.0);
  EXPECT_EQ(editor->PreviewTime(), 0.0);
}

TEST_F(GroupEditorTest, TheCursorFollowsThePlayingPreview) {
  services.timer.Set(5000);
  editor->AdvancePreview();
  editor->Play();
  services.timer.Advance(2500);
  EXPECT_DOUBLE_EQ(editor->AdvancePreview(), 2.5);
  EXPECT_DOUBLE_EQ(panel->cursorTime, 2.5);

  // A ruler click while playing: the preview goes on from there.
  ClickAt(0.65f, 0.74f);
  const double t = host.seeks.at(0).time;
  EXPECT_TRUE(editor->IsPlaying());
  services.timer.Advance(1000);
  EXPECT_NEAR(editor->AdvancePreview(), t + 1.0, 1e-9);
  EXPECT_NEAR(panel->cursorTime, t + 1.0, 1e-9);

  editor->Pause();
  services.timer.Advance(1000);
  EXPECT_NEAR(editor->AdvancePreview(), t + 1.0, 1e-9);
}

}  // namespace
}  // namespace Mosa::Testing
