// The timeline as a user works with overlapping effects: each one in a
// lane of its row to see and click, the picked one highlighted, a press
// that drags at once, edges held inside the group, Shift snapping, the
// wheel, the preview holding at the group's end, and the clipboard keys'
// operations. Input goes through the real routing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/input_routing.h"
#include "demo/effect.h"
#include "editor/effect_clipboard.h"
#include "editor/effect_control.h"
#include "editor/group_editor.h"
#include "editor/group_editor_panel.h"
#include "patterns/parametrizable_agregation.h"
#include "tests/editor/widget_test_support.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::WindowMessage;
namespace VK = Orka::Platform::VK;

class TimelinePickingTest : public TimelineTest {
 protected:
  void TearDown() override {
    Orka::App::ForgetModifierKeys();
    TimelineTest::TearDown();
  }
  // Rebuilds the boxes from the group, as showing it does.
  void Reshow() {
    panel->ShowGroup(nullptr);
    panel->ShowGroup(main);
  }
  CEffectControl* BoxOf(const IEffect* effect) {
    for (auto* child : panel->children) {
      auto* box = dynamic_cast<CEffectControl*>(child);
      if (box && box->effect == effect) return box;
    }
    return nullptr;
  }
  static float Middle(const CEffectControl& box) { return 0.5f * (box.top + box.bottom); }
  void Wheel(int notches) { framework.Send(WindowMessage::Kind::kMouseWheel, notches); }
  void Hold(int key) { framework.Send(WindowMessage::Kind::kKeyDown, key); }
  void Release(int key) { framework.Send(WindowMessage::Kind::kKeyUp, key); }
  // Presses at from and moves to to in pixel steps, then lets go.
  void DragFromTo(float fromX, float y, float toX) {
    MoveTo(fromX, y);
    Press();
    const int steps = 20;
    for (int k = 1; k <= steps; ++k) MoveTo(fromX + (toX - fromX) * k / steps, y);
    Lift();
  }
};

TEST_F(TimelinePickingTest, ThreeEffectsOverOneSpanEachGetALaneAndAClickPicksEach) {
  IEffect* effects[] = {AddLoggingEffect(*main, "a", 0.0, 60.0, 3),
                        AddLoggingEffect(*main, "b", 0.0, 60.0, 3),
                        AddLoggingEffect(*main, "c", 0.0, 60.0, 3)};
  AddLoggingEffect(*main, "alone", 0.0, 60.0, 4);
  Reshow();

  const float rowTop = kStrip.top + 3 * (kStrip.bottom - kStrip.top) / 8.0f;
  const float rowHeight = (kStrip.bottom - kStrip.top) / 8.0f;
  for (int k = 0; k < 3; ++k) {
    CEffectControl* box = BoxOf(effects[k]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->lane, (TimelineLane{k, 3}));
    EXPECT_NEAR(box->top, rowTop + k * rowHeight / 3.0f, 1e-6f);
    EXPECT_NEAR(box->bottom - box->top, rowHeight / 3.0f, 1e-6f);
    // A click inside a lane reaches that box alone and picks its effect.
    ClickAt(0.6f, Middle(*box));
    EXPECT_EQ(host.currentEffect, effects[k]) << k;
    EXPECT_EQ(panel->LayerAt(Middle(*box)), 3) << "the rows keep their place";
  }
  const CEffectControl* alone = BoxOf(main->effects[3].get());
  EXPECT_EQ(alone->lane, (TimelineLane{0, 1}));
  EXPECT_NEAR(alone->bottom - alone->top, rowHeight, 1e-6f) << "one box keeps the whole row";
  EXPECT_EQ(host.addEffectCalls, 0) << "no click created anything";
}

TEST_F(TimelinePickingTest, ThePickedBoxIsDrawnHighlightedAndTheOthersWhite) {
  IEffect* a = AddLoggingEffect(*main, "a", 0.0, 30.0, 0);
  AddLoggingEffect(*main, "b", 30.0, 60.0, 0);
  Reshow();
  ClickAt(0.4f, RowMiddle(0));
  ASSERT_EQ(host.currentEffect, a);
  Draw({panel});
  const std::vector<DrawnRect> rects = DrawnRects(Device());
  EXPECT_EQ(OfColor(rects, 0x00FFE890).size(), 1u) << "the picked face";
  EXPECT_EQ(OfColor(rects, 0x00FF2020).size(), 1u) << "the picked frame";
  EXPECT_EQ(OfColor(rects, 0x00FFFFFF).size(), 1u) << "the other face";
  const std::vector<DrawnRect> picked = OfColor(rects, 0x00FFE890);
  EXPECT_LT(picked[0].right, (0.315f + 0.335f) * 1024.0f + 1.0f);
}

TEST_F(TimelinePickingTest, ACreationClickPicksTheNewEffectShowsItsTimesAndParameters) {
  Pick(kCamera);
  ClickAt(0.65f, RowMiddle(1));
  ASSERT_EQ(main->effects.size(), 1u);
  IEffect* made = main->effects[0].get();
  EXPECT_EQ(made->name, "IEffect0");
  EXPECT_EQ(host.currentEffect, made);
  ASSERT_FALSE(host.shownTimes.empty());
  EXPECT_EQ(host.shownTimes.back().start, made->start);
  ASSERT_FALSE(host.edited.empty());
  EXPECT_EQ(host.edited.back(), made);
}

TEST_F(TimelinePickingTest, APressDragsWithoutAHoverFirst) {
  IEffect* effect = AddLoggingEffect(*main, "e", 12.0, 24.0, 2);
  Reshow();
  CEffectControl* box = BoxOf(effect);
  // The pointer was never moved over the box before the press.
  const float x = 0.5f * (box->left + box->right), y = RowMiddle(2);
  box->OnLeftButtonDown(x, y);
  EXPECT_EQ(box->dragMode, CEffectControl::kDragBox);
  box->OnMouseMove(x + 0.067f, y);  // 6 s to the right
  box->OnLeftButtonUp(x + 0.067f, y);
  EXPECT_NEAR(effect->start, 18.0, 0.01);
  EXPECT_NEAR(effect->end, 30.0, 0.01);
}

TEST_F(TimelinePickingTest, ANarrowBoxMovesByItsMiddleAndResizesByItsQuarters) {
  IEffect* effect = AddLoggingEffect(*main, "thin", 30.0, 30.4, 0);  // about 4.6 pixels
  Reshow();
  CEffectControl* box = BoxOf(effect);
  const float width = box->right - box->left, y = RowMiddle(0);
  box->OnLeftButtonDown(box->left + 0.5f * width, y);
  EXPECT_EQ(box->dragMode, CEffectControl::kDragBox);
  box->OnLeftButtonUp(0.0f, y);
  box->OnLeftButtonDown(box->left + 0.1f * width, y);
  EXPECT_EQ(box->dragMode, CEffectControl::kDragLeft);
  box->OnLeftButtonUp(0.0f, y);
  box->OnLeftButtonDown(box->right - 0.1f * width, y);
  EXPECT_EQ(box->dragMode, CEffectControl::kDragRight);
  box->OnLeftButtonUp(0.0f, y);
}

TEST_F(TimelinePickingTest, AtTheGroupsEndTheCursorIsDrawnOnTheStripsLastColumn) {
  panel->cursorTime = 60.0;
  Draw({panel});
  const std::vector<DrawnLine> cursor = OfColor(DrawnLines(Device()), 0xFFFF0000);
  ASSERT_EQ(cursor.size(), 1u);
  EXPECT_LT(cursor[0].x1, 0.985f * 1024.0f);
  EXPECT_GE(cursor[0].x1, 0.985f * 1024.0f - 1.01f);
}

TEST_F(TimelinePickingTest, DraggedEdgesStayInsideTheGroupAndMovedBoxesMayLeaveIt) {
  IEffect* effect = AddLoggingEffect(*main, "e", 12.0, 24.0, 2);
  Reshow();
  CEffectControl* box = BoxOf(effect);
  DragFromTo(box->left + 0.002f, RowMiddle(2), 0.1f);  // far left of the strip
  EXPECT_EQ(effect->start, 0.0);
  DragFromTo(box->right - 0.002f, RowMiddle(2), 0.999f);  // past its right end
  EXPECT_EQ(effect->end, 60.0);
  EXPECT_EQ(host.shownTimes.back().end, 60.0);
  // The whole box moved left keeps its length and leaves the group.
  DragFromTo(0.5f, RowMiddle(2), 0.4f);
  EXPECT_LT(effect->start, 0.0);
  EXPECT_NEAR(effect->end - effect->start, 60.0, 0.01);
}

TEST_F(TimelinePickingTest, WithShiftHeldAnEdgeSnapsToAnotherEffectsEdgeAndWithoutItDoesNot) {
  IEffect* moved = AddLoggingEffect(*main, "moved", 0.0, 10.0, 0);
  AddLoggingEffect(*main, "other", 30.0, 40.0, 1);
  Reshow();
  // The right edge let go two pixels short of the other effect's start.
  const float otherX = panel->TimeToX(30.0);
  DragFromTo(BoxOf(moved)->right - 0.002f, RowMiddle(0), otherX - 2.0f / 1024.0f);
  EXPECT_NE(moved->end, 30.0);
  EXPECT_NEAR(moved->end, 30.0, 0.3);

  Hold(VK::kShift);
  DragFromTo(BoxOf(moved)->right - 0.002f, RowMiddle(0), otherX - 2.0f / 1024.0f);
  EXPECT_EQ(moved->end, 30.0);
  // A moved box snaps by its nearer edge: its start onto the other's end.
  const float endX = panel->TimeToX(40.0);
  const float grabX = BoxOf(moved)->left + 0.02f;
  DragFromTo(grabX, RowMiddle(0), grabX + (endX - BoxOf(moved)->left) + 3.0f / 1024.0f);
  EXPECT_EQ(moved->start, 40.0);
  EXPECT_NEAR(moved->end, 70.0, 1e-3) << "the length kept";
  Release(VK::kShift);
  EXPECT_FALSE(Orka::App::HeldModifierKeys().shift);
}

TEST_F(TimelinePickingTest, TheWheelScrollsAndWithCtrlZoomsAboutThePointer) {
  panel->viewStart = 0.2f;
  panel->viewEnd = 0.6f;
  MoveTo(0.5f, RowMiddle(0));
  Wheel(-1);  // towards the user: later by a tenth of the window
  EXPECT_NEAR(panel->viewStart, 0.24f, 1e-6f);
  EXPECT_NEAR(panel->viewEnd, 0.64f, 1e-6f);
  Wheel(30);  // far back: held at the group's start
  EXPECT_EQ(panel->viewStart, 0.0f);
  EXPECT_NEAR(panel->viewEnd, 0.4f, 1e-6f);

  // Ctrl+wheel: the time under the pointer stays under it.
  const float x = 0.75f;
  MoveTo(x, RowMiddle(0));
  const double pointed = panel->XToTime(x);
  Hold(VK::kControl);
  Wheel(1);
  EXPECT_NEAR(panel->viewEnd - panel->viewStart, 0.32f, 1e-5f);
  EXPECT_NEAR(panel->XToTime(x), pointed, 1e-3);
  Wheel(-20);  // out to the whole group, no further
  EXPECT_EQ(panel->viewStart, 0.0f);
  EXPECT_EQ(panel->viewEnd, 1.0f);
  Release(VK::kControl);
  // Over the scroll bar the wheel scrolls the strip too.
  panel->viewStart = 0.2f;
  panel->viewEnd = 0.6f;
  MoveTo(0.5f, 0.99f);
  Wheel(-1);
  EXPECT_NEAR(panel->viewStart, 0.24f, 1e-6f);
}

TEST_F(TimelinePickingTest, APlayingPreviewHoldsAtTheGroupsEndOrStartsOverWhenLooping) {
  main->length = 10.0;
  services.timer.Set(1000);
  editor->AdvancePreview();
  editor->Play();
  services.timer.Advance(9000);
  editor->AdvancePreview();
  EXPECT_EQ(editor->HoldAtEnd(false), CGroupEditor::PreviewEnd::kNone) << "9 s of 10";
  services.timer.Advance(2000);
  editor->AdvancePreview();
  EXPECT_EQ(editor->HoldAtEnd(false), CGroupEditor::PreviewEnd::kStopped);
  EXPECT_FALSE(editor->IsPlaying());
  EXPECT_EQ(editor->PreviewTime(), 10.0);
  ASSERT_FALSE(host.seeks.empty());
  EXPECT_EQ(host.seeks.back().time, 10.0);
  services.timer.Advance(2000);
  EXPECT_EQ(editor->AdvancePreview(), 10.0) << "held";

  editor->Play();
  services.timer.Advance(1500);
  editor->AdvancePreview();
  EXPECT_EQ(editor->HoldAtEnd(true), CGroupEditor::PreviewEnd::kLooped);
  EXPECT_TRUE(editor->IsPlaying());
  EXPECT_EQ(editor->PreviewTime(), 0.0);
}

TEST_F(TimelinePickingTest, PasteMakesTheCopiedEffectAtTheCursorUnderTheNextFreeName) {
  Pick(kCamera);
  ClickAt(0.4f, RowMiddle(2));
  IEffect* source = host.currentEffect;
  ASSERT_NE(source, nullptr);
  source->Orka::Patterns::CParametrizableAgregation<float>::SetValue("Znear", 1.25f);
  const double length = source->end - source->start;

  panel->cursorTime = 40.0;
  EXPECT_TRUE(editor->OnShortcut('C'));
  EXPECT_TRUE(editor->OnShortcut('V'));
  ASSERT_EQ(main->effects.size(), 2u);
  IEffect* pasted = main->effects[1].get();
  EXPECT_EQ(pasted->GetClassName(), kCamera);
  EXPECT_EQ(pasted->name, "IEffect1");
  EXPECT_EQ(pasted->start, 40.0);
  EXPECT_NEAR(pasted->end - pasted->start, length, 1e-9);
  EXPECT_EQ(pasted->layer, 2) << "its own layer is free there";
  EXPECT_EQ(pasted->Orka::Patterns::CParametrizableAgregation<float>::GetValue("Znear"), 1.25f);
  EXPECT_EQ(host.currentEffect, pasted) << "the pasted effect is picked";
  EXPECT_NE(BoxOf(pasted), nullptr);

  // Over the source itself the copied layer is taken: the first free one.
  panel->cursorTime = source->start;
  editor->OnShortcut('V');
  EXPECT_EQ(main->effects.back()->layer, 0);
  EXPECT_EQ(main->effects.back()->name, "IEffect2");

  // Ctrl+D: right after the picked effect, the clipboard untouched.
  host.currentEffect = source;
  editor->OnShortcut('D');
  IEffect* duplicate = main->effects.back().get();
  EXPECT_EQ(duplicate->name, "IEffect3");
  EXPECT_EQ(duplicate->start, source->end);
  EXPECT_EQ(editor->clipboard.Name(), "IEffect0");
  EXPECT_FALSE(editor->OnShortcut('X'));
}

TEST_F(TimelinePickingTest, ThousandsOfThinBoxesDrawInOneBatchWithNoCaptions) {
  for (int k = 0; k < 4000; ++k)
    AddLoggingEffect(*main, "e" + std::to_string(k), k * 0.015, k * 0.015 + 0.01, k % 8);
  Reshow();
  Draw({panel});
  size_t lists = 0, rects = 0;
  for (const auto& call : Device().Draws()) {
    if (call.primitive != Orka::Platform::PrimitiveType::kTriangleList) continue;
    ++lists;
    rects += call.ScreenVertices().size() / 6;
  }
  EXPECT_EQ(lists, 1u);
  // At most one rectangle a pixel column and row: 686 columns, 8 rows.
  EXPECT_LE(rects, 686u * 8u);
  EXPECT_GT(rects, 100u);
  // No caption fits, so only the labels are written.
  for (const std::string& text : DrawnTexts(Device())) EXPECT_NE(text.find(':'), std::string::npos);
}

TEST_F(TimelinePickingTest, OnlyBoxesInTheWindowAreDrawn) {
  AddLoggingEffect(*main, "in", 20.0, 25.0, 0);
  AddLoggingEffect(*main, "out", 50.0, 55.0, 1);
  Reshow();
  panel->viewStart = 0.25f;
  panel->viewEnd = 0.5f;  // 15 s to 30 s
  panel->Relayout();
  Draw({panel});
  const std::vector<std::string> texts = DrawnTexts(Device());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Mosa::CLoggingEffect in"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Mosa::CLoggingEffect out"), texts.end());
  EXPECT_EQ(OfColor(DrawnRects(Device()), 0x00FFFFFF).size(), 1u);
}

}  // namespace
}  // namespace Mosa::Testing
