// The timeline strip: showing groups, the creation click, zoom, scrolling
// and what it draws.
#include "editor/group_editor_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/h_scroll_bar.h"
#include "demo/effect.h"
#include "editor/effect_control.h"
#include "tests/editor/widget_test_support.h"

namespace Mosa::Testing {
namespace {

using Orka::App::CControl;
using Orka::Zef::CRect;

using GroupEditorPanelTest = TimelineTest;

// The index is checked by at(), so a missing box throws instead of reading past the children. A
// child that is no effect box comes back as null, which the checks would then dereference; use
// this only where the children are all boxes.
CEffectControl* BoxAt(CGroupEditorPanel* panel, size_t index) {
  return dynamic_cast<CEffectControl*>(panel->children.at(index));
}

// --- The creation click ------------------------------------------------------

TEST_F(GroupEditorPanelTest, ClickOnTheTopRowCreatesIEffect0ThenIEffect1) {
  Pick(kCamera);
  // With the whole 60 s shown across 0.315 to 0.985, x = 0.65 is (0.65 - 0.315) / 0.67 = 0.5 of
  // the way, so the effect starts at 30 s. Its box is 0.1 of the screen wide, which is where the
  // end at x = 0.75 comes from.
  panel->OnLeftButtonDown(0.65f, RowMiddle(0));

  ASSERT_EQ(main->effects.size(), 1u);
  IEffect* first = main->effects[0].get();
  EXPECT_EQ(first->name, "IEffect0");
  EXPECT_EQ(first->GetClassName(), kCamera);
  EXPECT_NEAR(first->start, 30.0, 1e-4);
  EXPECT_NEAR(first->end, (0.75 - 0.315) / 0.67 * 60.0, 1e-4);  // about 38.96
  EXPECT_EQ(first->layer, 0);
  EXPECT_EQ(host.nameBox->text, "IEffect0");
  ASSERT_EQ(panel->children.size(), 1u);
  EXPECT_EQ(BoxAt(panel, 0)->caption, "Camera IEffect0");
  EXPECT_EQ(BoxAt(panel, 0)->effect, first);
  EXPECT_EQ(BoxAt(panel, 0)->panel, panel);
  EXPECT_TRUE(SameRect(*BoxAt(panel, 0), panel->EffectBox(*first)));
  // The check before this one compares the box with the panel's own EffectBox. The literal
  // rectangle pins the geometry itself, so that a mistake in EffectBox cannot agree with itself.
  EXPECT_TRUE(SameRect(*BoxAt(panel, 0), CRect{0.65f, 0.75f, 0.765f, 0.765f + 0.165f / 8}));

  // An empty place lower down: the next free name, on that row.
  panel->OnLeftButtonDown(0.4f, RowMiddle(6));
  ASSERT_EQ(main->effects.size(), 2u);
  EXPECT_EQ(main->effects[1]->name, "IEffect1");
  EXPECT_EQ(main->effects[1]->layer, 6);
  EXPECT_EQ(BoxAt(panel, 1)->caption, "Camera IEffect1");
}

TEST_F(GroupEditorPanelTest, CreationTakesTheFirstNameNoEffectHolds) {
  // IEffect0 exists elsewhere (another group); IEffect1 is free.
  ASSERT_NE(demo.AddGroup("other"), nullptr);
  // The shown group is still empty here, so a name chosen by looking at or counting its effects
  // alone would be IEffect0. Expecting IEffect1 shows that the search covers the whole demo.
  ASSERT_NE(demo.AddEffect(kLogging, "IEffect0", "other", 0.0, 1.0, 0), nullptr);
  Pick(kLogging);
  panel->OnLeftButtonDown(0.5f, RowMiddle(2));
  ASSERT_EQ(main->effects.size(), 1u);
  EXPECT_EQ(main->effects[0]->name, "IEffect1");
  EXPECT_EQ(BoxAt(panel, 0)->caption, "Mosa::CLoggingEffect IEffect1");
}

TEST_F(GroupEditorPanelTest, ClicksThatCreateNothing) {
  // No class picked.
  panel->OnLeftButtonDown(0.65f, RowMiddle(0));
  EXPECT_EQ(host.addEffectCalls, 0);

  // A class the builders do not know: no effect, no box.
  host.classList->AddItem("Mosa::CEffectNobody", nullptr);
  // The index is that of the entry just added, which holds only while the fixture puts two classes
  // in the list before it.
  host.classList->Select(2);
  panel->OnLeftButtonDown(0.65f, RowMiddle(0));
  // Unlike the click without a class, this one does reach the host. The host has no effect to give
  // back, and the panel must then leave its children alone instead of making a box for nothing.
  EXPECT_EQ(host.addEffectCalls, 1);
  EXPECT_TRUE(main->effects.empty());
  EXPECT_TRUE(panel->children.empty());

  // On an existing box: the box's click, not a new effect.
  Pick(kCamera);
  panel->OnLeftButtonDown(0.65f, RowMiddle(0));
  ASSERT_EQ(main->effects.size(), 1u);
  // The box made by the click before runs from 0.65 to 0.75 on row 0, so 0.7 falls inside it.
  panel->OnLeftButtonDown(0.7f, RowMiddle(0));
  EXPECT_EQ(main->effects.size(), 1u);
}

TEST_F(GroupEditorPanelTest, ARoutedClickOnABoxStartsADragInsteadOfCreating) {
  Pick(kCamera);
  ClickAt(0.5f, RowMiddle(3));
  ASSERT_EQ(main->effects.size(), 1u);
  ASSERT_EQ(panel->children.size(), 1u);

  // The box runs from 0.5 to 0.6, and this is its middle. Pressing and lifting are separate steps
  // here because the drag can only be observed while the button is still down.
  MoveTo(0.55f, RowMiddle(3));
  Press();
  EXPECT_EQ(main->effects.size(), 1u);
  EXPECT_TRUE(BoxAt(panel, 0)->dragging);
  EXPECT_EQ(host.currentEffect, main->effects[0].get());
  Lift();
  EXPECT_FALSE(BoxAt(panel, 0)->dragging);
}

// --- Showing groups ----------------------------------------------------------

TEST_F(GroupEditorPanelTest, ShowGroupMakesOneBoxPerEffectInListOrder) {
  CGroup* other = demo.AddGroup("other");
  other->length = 10.0;
  // "b" is added before "a", so boxes sorted by name or by layer descending would fail the order
  // checks. The effect put into main must not appear at all, as another group is shown.
  AddLoggingEffect(*other, "b", 2.0, 4.0, 1);
  AddLoggingEffect(*other, "a", 5.0, 9.0, 7);
  AddLoggingEffect(*main, "m", 0.0, 1.0, 0);
  panel->ShowGroup(other);

  ASSERT_EQ(panel->children.size(), 2u);
  EXPECT_EQ(BoxAt(panel, 0)->effect->name, "b");
  EXPECT_EQ(BoxAt(panel, 1)->effect->name, "a");
  // 2 to 4 s of 10 across 0.67; layer 1 is the second row of eight.
  EXPECT_TRUE(SameRect(*BoxAt(panel, 0),
                       CRect{0.315f + 0.2f * 0.67f, 0.315f + 0.4f * 0.67f,
                             0.765f + 0.165f / 8, 0.765f + 2 * 0.165f / 8}));
  EXPECT_TRUE(SameRect(*BoxAt(panel, 1),
                       CRect{0.315f + 0.5f * 0.67f, 0.315f + 0.9f * 0.67f,
                             0.765f + 7 * 0.165f / 8, 0.93f}));

  // The same group again keeps the boxes.
  CControl* kept = panel->children[0];
  panel->ShowGroup(other);
  EXPECT_EQ(panel->children[0], kept);

  // None: no boxes, and only the background is drawn.
  panel->ShowGroup(nullptr);
  EXPECT_TRUE(panel->children.empty());
  Draw({panel});
  EXPECT_EQ(DrawnRects(Device()).size(), 1u);
  EXPECT_TRUE(DrawnLines(Device()).empty());
  EXPECT_TRUE(DrawnTexts(Device()).empty());
}

TEST_F(GroupEditorPanelTest, GetGroupWithoutAGroupGivesThePlaceholder) {
  EXPECT_EQ(panel->GetGroup(), main);
  // Asking while a group is shown must log nothing. This also makes the exact comparison of the
  // log below meaningful.
  EXPECT_TRUE(services.debugOutput.debug.empty());

  panel->ShowGroup(nullptr);
  CGroup* placeholder = panel->GetGroup();
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->name, "Unknown");
  EXPECT_EQ(placeholder->length, 60.0);
  EXPECT_TRUE(placeholder->effects.empty());
  EXPECT_EQ(services.debugOutput.debug, std::vector<std::string>{"returning empty group\n"});
  // The second call gives the same object, so a caller may compare or keep the pointer and no new
  // placeholder is made per call.
  EXPECT_EQ(panel->GetGroup(), placeholder);
}

TEST_F(GroupEditorPanelTest, RelayoutFollowsTheEffectsAndKeepsABoxWithoutOne) {
  IEffect* effect = AddLoggingEffect(*main, "e", 6.0, 12.0, 2);
  CEffectControl* box = panel->AddEffectControl(effect);
  // This box gets a rectangle but no effect, so Relayout has nothing to place it by.
  auto* orphan = new CEffectControl(CRect{0.4f, 0.5f, 0.8f, 0.82f});
  panel->AddChild(orphan);

  effect->start = 30.0;
  effect->end = 60.0;
  effect->layer = 4;
  // The effect now covers the second half of the 60 s, so its box must run from the middle of the
  // strip, 0.65, to its right end, 0.985. Layer 4 puts its top at 0.765 + 4 * 0.020625 = 0.8475.
  panel->Relayout();
  EXPECT_TRUE(SameRect(*box, CRect{0.65f, 0.985f, 0.765f + 4 * 0.165f / 8,
                                   0.765f + 5 * 0.165f / 8}));
  EXPECT_TRUE(SameRect(*orphan, CRect{0.4f, 0.5f, 0.8f, 0.82f}));
  // Exactly one message is expected: the box without an effect reports itself once, and the box
  // that has one stays silent.
  EXPECT_EQ(services.debugOutput.debug,
            std::vector<std::string>{"Error, null pointer at effectcontrol\n"});
}

// --- Zoom and scrolling ------------------------------------------------------

TEST_F(GroupEditorPanelTest, ZoomButtonsNarrowAndWidenTheWindow) {
  IEffect* effect = AddLoggingEffect(*main, "e", 30.0, 36.0, 0);
  CEffectControl* box = panel->AddEffectControl(effect);

  // "+" at (0.9, 0.95, 0.95, 1), "-" at (0.95, 1, 0.95, 1).
  ClickAt(0.925f, 0.975f);
  EXPECT_NEAR(panel->viewStart, 0.1f, 1e-6f);
  EXPECT_NEAR(panel->viewEnd, 0.9f, 1e-6f);
  // The bar shows the start as a share of the room the window has to move in: 0.1 / (1 - 0.8) =
  // 0.5, which is 500 on its scale of 1000.
  EXPECT_NEAR(editor->scrollBar->value, 500.0, 1e-3);
  // The boxes follow the window: 30 s is the middle, 36 s a tenth of the
  // 48 s shown further right.
  EXPECT_NEAR(box->left, 0.65f, 1e-5f);
  EXPECT_NEAR(box->right, 0.65f + 6.0f / 48.0f * 0.67f, 1e-5f);

  // Zooming out is not the exact inverse of zooming in. Each edge moves by 0.11 of the current
  // width, 0.8 * 0.11 = 0.088, giving 0.012 and 0.988, whereas zooming in took 0.1 of the width
  // off each side.
  ClickAt(0.975f, 0.975f);
  EXPECT_NEAR(panel->viewStart, 0.012f, 1e-6f);
  EXPECT_NEAR(panel->viewEnd, 0.988f, 1e-6f);
  EXPECT_NEAR(editor->scrollBar->value, 500.0, 1e-3);

  // Out to the whole group and no further.
  for (int i = 0; i < 5; ++i) ClickAt(0.975f, 0.975f);
  // The next click alone would put the start at 0.012 - 0.976 * 0.11, about -0.095. The comparison
  // is exact because the limits are set to 0 and 1, not approached.
  EXPECT_EQ(panel->viewStart, 0.0f);
  EXPECT_EQ(panel->viewEnd, 1.0f);
  EXPECT_NEAR(box->left, 0.65f, 1e-5f);
}

TEST_F(GroupEditorPanelTest, ATooNarrowWindowIsWidenedToTwiceItsWidthAndAThousandth) {
  panel->viewStart = 0.5f;
  panel->viewEnd = 0.5008f;
  // The panel is called directly with the button's id, so the window set by hand is the only
  // input.
  panel->OnControlLeftDown(CGroupEditorPanel::kZoomInId, 0.0f, 0.0f);
  // The zoom leaves 0.50008 to 0.50072 (0.00064 wide); that is widened.
  EXPECT_NEAR(panel->viewEnd, 0.50008f + 0.00064f + 0.0005f, 1e-6f);
  // Both edges are measured from the narrowed start, 0.50008, and not from the window's middle,
  // 0.5004. The result, about 0.49894 to 0.50122, is therefore centred on the old start.
  EXPECT_NEAR(panel->viewStart, 0.50008f - 0.00064f - 0.0005f, 1e-6f);
  EXPECT_NEAR(panel->viewEnd - panel->viewStart, 2 * 0.00064f + 0.001f, 1e-6f);

  // However often "+" is pressed, the window stays at least 0.001 wide.
  panel->viewStart = 0.0f;
  panel->viewEnd = 1.0f;
  // Each press leaves 0.8 of the width. Without widening, the window would first fall below 0.001
  // on press 31 (0.8 to the 31st is about 0.00099), so the other presses go through narrowing and
  // widening again and again.
  for (int i = 0; i < 200; ++i) {
    panel->OnControlLeftDown(CGroupEditorPanel::kZoomInId, 0.0f, 0.0f);
    ASSERT_GE(panel->viewEnd - panel->viewStart, 0.001f - 1e-7f) << "after " << i + 1;
  }
}

TEST_F(GroupEditorPanelTest, ScrollingKeepsTheWidthAndMovesTheStart) {
  IEffect* effect = AddLoggingEffect(*main, "e", 30.0, 36.0, 0);
  CEffectControl* box = panel->AddEffectControl(effect);
  panel->viewStart = 0.2f;
  panel->viewEnd = 0.4f;

  double half = 0.5;
  // The bar reports a fraction from 0 to 1, not its value of 0 to 1000. With a window 0.2 wide the
  // start becomes 0.5 * (1 - 0.2) = 0.4.
  editor->scrollBar->NotifyValue(&half);
  EXPECT_NEAR(panel->viewStart, 0.4f, 1e-6f);
  EXPECT_NEAR(panel->viewEnd, 0.6f, 1e-6f);
  // 24 to 36 s shown: the box starts halfway along.
  EXPECT_NEAR(box->left, 0.315f + 0.5f * 0.67f, 1e-5f);

  double end = 1.0;
  // At the far end the start is 1 - 0.2 = 0.8, so the window ends exactly at the group's end and
  // does not run past it.
  editor->scrollBar->NotifyValue(&end);
  EXPECT_NEAR(panel->viewStart, 0.8f, 1e-6f);
  EXPECT_NEAR(panel->viewEnd, 1.0f, 1e-6f);

  // Reports of other controls are not the scroll bar's.
  panel->OnControlValue(CGroupEditorPanel::kZoomInId, &half);
  EXPECT_NEAR(panel->viewStart, 0.8f, 1e-6f);
}

TEST_F(GroupEditorPanelTest, AfterAZoomTheThumbContinuesFromTheWindowShown) {
  panel->viewStart = 0.6f;
  panel->viewEnd = 0.8f;
  panel->OnControlLeftDown(CGroupEditorPanel::kZoomInId, 0.0f, 0.0f);  // 0.62 to 0.78
  const double fraction = editor->scrollBar->Fraction();
  // Sending the bar's own position back must change nothing: 0.62 / 0.84 is about 0.738, and times
  // 0.84 it is 0.62 again. A bar still placed for the window before the zoom, 0.6 / 0.8 = 0.75,
  // would make the window jump to 0.63.
  editor->scrollBar->NotifyValue(const_cast<double*>(&fraction));
  EXPECT_NEAR(panel->viewStart, 0.62f, 1e-5f);
  EXPECT_NEAR(panel->viewEnd, 0.78f, 1e-5f);
}

// --- Drawing -----------------------------------------------------------------

TEST_F(GroupEditorPanelTest, DrawsSecondMarksLabelsEveryFiveSecondsLayerLinesAndTheCursor) {
  panel->cursorTime = 15.0;
  Draw({panel});

  std::vector<std::string> labels;
  for (const auto& call : Device().Texts()) {
    EXPECT_EQ(call.color, 0xFFFF0000u) << call.text;
    labels.push_back(call.text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"0:00", "0:05", "0:10", "0:15", "0:20", "0:25",
                                               "0:30", "0:35", "0:40", "0:45", "0:50", "0:55",
                                               "1:00"}));

  const std::vector<DrawnLine> lines = DrawnLines(Device());
  // Second marks and layer lines share one grey, so only the direction of a line tells them apart.
  const auto count = [&](Orka::Platform::Color color, bool vertical) {
    return std::count_if(lines.begin(), lines.end(), [&](const DrawnLine& line) {
      return line.color == color && (vertical ? line.Vertical() : line.Horizontal());
    });
  };
  // Both ends count, so 0 to 60 s gives 61 seconds, and the 13 that carry a label are drawn in
  // black instead.
  EXPECT_EQ(count(0xFF969696, true), 61 - 13);  // thin marks at the other seconds
  EXPECT_EQ(count(0xFF000000, true), 13);       // the labels' marks, from the ruler down
  // Eight rows have nine edges.
  EXPECT_EQ(count(0xFF969696, false), 9);       // the layer lines
  // The labels have this colour too, but they are texts, so the cursor is the one line found.
  const std::vector<DrawnLine> cursor = OfColor(lines, 0xFFFF0000);
  ASSERT_EQ(cursor.size(), 1u);
  EXPECT_NEAR(cursor[0].x1, (0.315f + 0.25f * 0.67f) * 1024.0f, 0.01f);
  // cursorX is a fraction of the screen's width, while the drawn line is in pixels: 0.4825 here,
  // 494.08 there.
  EXPECT_NEAR(panel->cursorX, 0.315f + 0.25f * 0.67f, 1e-6f);

  // A label's mark starts on the ruler, 0.02 above the strip.
  for (const DrawnLine& line : OfColor(lines, 0xFF000000)) {
    EXPECT_NEAR(line.y1, (0.765f - 0.02f) * 768.0f, 0.01f);
    EXPECT_NEAR(line.y2, 0.93f * 768.0f, 0.01f);
  }
  // The background in the panel's colour, under everything.
  const std::vector<DrawnRect> rects = DrawnRects(Device());
  ASSERT_FALSE(rects.empty());
  // The first rectangle drawn lies under the later ones, so its place in the list proves the
  // order.
  EXPECT_EQ(rects[0].color, 0x016464FFu);
  EXPECT_TRUE(At(rects[0], kStrip));
}

TEST_F(GroupEditorPanelTest, LabelsReadMinutesAndTwoDigitSeconds) {
  main->length = 130.0;
  // The window's end stays at 1. Since 65 is a multiple of five, the first label sits right on the
  // left edge, and the last on the right edge at 130 s.
  panel->viewStart = 0.5f;  // 65 s to 130 s
  Draw({panel});
  const std::vector<std::string> labels = DrawnTexts(Device());
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), "1:05");
  EXPECT_EQ(labels[1], "1:10");
  EXPECT_EQ(labels.back(), "2:10");
}

TEST_F(GroupEditorPanelTest, AnEnormousLengthDrawsWithoutAMarkPerSecond) {
  main->length = 1.0e12;
  // A loop over every second would not finish in any useful time, so the panel must drop marks and
  // labels altogether, while what does not depend on the length is still drawn.
  Draw({panel});
  EXPECT_TRUE(DrawnTexts(Device()).empty());
  EXPECT_EQ(DrawnLines(Device()).size(), 9u + 1u);  // layer lines and cursor
}

TEST_F(GroupEditorPanelTest, BoxesAreDrawnClippedToThePanelAndTheClipIsRestored) {
  AddLoggingEffect(*main, "e", 10.0, 20.0, 1);
  // The effect was added to a group that is already shown, and showing the same group again keeps
  // its boxes as they are. Going through no group forces the boxes to be built anew.
  panel->ShowGroup(nullptr);
  panel->ShowGroup(main);
  Draw({panel});

  const std::vector<DrawnRect> faces = OfColor(DrawnRects(Device()), 0x00FFFFFF);
  ASSERT_EQ(faces.size(), 1u);
  // Clipped to the panel's pixels: 0.315 * 1024 = 322.56, 0.765 * 768 = 587.52.
  EXPECT_TRUE(faces[0].scissor);
  EXPECT_EQ(faces[0].scissorRect.left, 322);
  EXPECT_EQ(faces[0].scissorRect.top, 587);
  // The box's caption comes last, after the ruler's labels.
  EXPECT_EQ(DrawnTexts(Device()).back(), "Mosa::CLoggingEffect e");
  // The whole 1024 by 768 screen is open again; a clip left in place would cut off whatever is
  // drawn after the panel.
  EXPECT_EQ(Device().GetScissorRect().right, 1024);
  EXPECT_EQ(Device().GetScissorRect().bottom, 768);
}

}  // namespace
}  // namespace Mosa::Testing
