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

// Zoomed out, the boxes of a lane that leave no pixel column between them
// draw as one run. The runs must fill exactly the pixels the boxes would,
// one by one: on the top pixel row of every lane, what was drawn, painted
// in order, shows a box exactly where a box (at least a pixel wide) lies,
// and the picked box's frame on its own top row.
TEST_F(TimelinePickingTest, ZoomedOutLanesDrawAsFewRunsFillingExactlyTheBoxesPixels) {
  struct Layout {
    const char* name;
    int effects;
    bool scattered;    // random windows that overlap, so boxes share rows in lanes
    size_t mostRects;  // in the boxes' batch
  };
  const Layout layouts[] = {
      // Drawn one by one they were 2,000 frames; the sub-pixel gaps that
      // show a column keep about a third of them apart.
      {"2,000 boxes a few pixels wide, gaps below a pixel", 2000, false, 1000},
      {"20,000 boxes narrower than a pixel", 20000, false, 8 * 4},
      // Frame and face each, nothing to join.
      {"300 overlapping effects in lanes, one picked", 300, true, 600},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    main->effects.clear();
    const int perLayer = (layout.effects + 7) / 8;
    const double span = main->length / perLayer;
    uint32_t seed = 7;
    const auto random = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int k = 0; k < layout.effects; ++k) {
      const double start = layout.scattered ? random() * 58.0 : (k / 8) * span;
      const double length = layout.scattered ? random() * 3.0 : span * 0.9;
      AddLoggingEffect(*main, "e" + std::to_string(k), start, start + length, k % 8);
    }
    host.currentEffect = layout.scattered ? main->effects[5].get() : nullptr;
    Reshow();
    Draw({panel});

    const std::vector<DrawnRect> drawn = DrawnRects(Device());
    size_t batch = 0;
    for (const auto& call : Device().Draws())
      if (call.primitive == Orka::Platform::PrimitiveType::kTriangleList)
        batch = std::max(batch, call.ScreenVertices().size() / 6);
    EXPECT_LE(batch, layout.mostRects);

    // Column k is filled by [x1, x2) when its centre k + 0.5 lies inside.
    const auto fills = [](float x1, float x2, int k) { return x1 <= k + 0.5f && k + 0.5f < x2; };
    const int from = static_cast<int>(panel->left * 1024.0f);
    const int to = static_cast<int>(panel->right * 1024.0f);
    std::vector<const CEffectControl*> boxes;
    for (const Orka::App::CControl* child : panel->children)
      if (const auto* box = dynamic_cast<const CEffectControl*>(child)) boxes.push_back(box);
    std::vector<int> rows;
    for (const CEffectControl* box : boxes) {
      const int row = static_cast<int>(std::ceil(box->top * 768.0f - 0.5f));
      if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
    }
    const Orka::Platform::Color boxColors[] = {
        CEffectControl::kFrameColor, CEffectControl::kFaceColor, CEffectControl::kPickedFrameColor,
        CEffectControl::kPickedFaceColor};
    int mismatches = 0;
    for (const int row : rows) {
      for (int k = from; k < to; ++k) {
        // What was drawn there last.
        Orka::Platform::Color painted = 0x12345678;
        for (const DrawnRect& r : drawn) {
          const bool clipped =
              r.scissor && (k < r.scissorRect.left || k >= r.scissorRect.right ||
                            row < r.scissorRect.top || row >= r.scissorRect.bottom);
          if (!clipped && fills(r.left, r.right, k) && fills(r.top, r.bottom, row))
            painted = r.color;
        }
        // Whether a box, at least a pixel wide, covers it; the picked one's
        // frame on its own top row.
        bool covered = false, pickedFrame = false;
        for (const CEffectControl* box : boxes) {
          const float x1 = box->left * 1024.0f, x2 = std::max(box->right * 1024.0f, x1 + 1.0f);
          if (!fills(x1, x2, k) || !fills(box->top * 768.0f, box->bottom * 768.0f, row)) continue;
          covered = true;
          if (box->effect == host.currentEffect &&
              row == static_cast<int>(std::ceil(box->top * 768.0f - 0.5f)))
            pickedFrame = true;
        }
        const bool boxPainted =
            std::find(std::begin(boxColors), std::end(boxColors), painted) != std::end(boxColors);
        if (boxPainted != covered || (pickedFrame && painted != CEffectControl::kPickedFrameColor))
          ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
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
