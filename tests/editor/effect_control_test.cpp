// An effect's box: hovering, dragging its edges and the whole box, the
// times it shows, parameters and Delete. Input goes through the real
// routing, pixel by pixel as a pointer moves.
#include "editor/effect_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "demo/effect.h"
#include "patterns/object_registry.h"
#include "tests/editor/widget_test_support.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::CursorShape;
using Orka::App::CControl;
using Orka::Zef::CRect;

class EffectControlTest : public TimelineTest {
 protected:
  void SetUp() override {
    TimelineTest::SetUp();
    // 12 to 24 s of 60 on layer 2: x from 0.449 to 0.583.
    effect = AddLoggingEffect(*main, "e", 12.0, 24.0, 2);
    box = panel->AddEffectControl(effect);
  }

  static int PixelX(float x) { return static_cast<int>(std::lround(x * 1024.0f)); }
  static int PixelY(float y) { return static_cast<int>(std::lround(y * 768.0f)); }

  // Moves the pointer from one pixel column to another, one pixel at a time,
  // on row y.
  void SlideX(int fromX, int toX, int y) {
    const int step = toX < fromX ? -1 : 1;
    for (int x = fromX; x != toX + step; x += step) MoveToPixel(x, y);
  }

  IEffect* effect = nullptr;
  CEffectControl* box = nullptr;
};

TEST_F(EffectControlTest, HoveringChoosesTheDragModeAndThePointer) {
  struct Case {
    const char* where;
    float x;
    int mode;
    CursorShape cursor;
  };
  const float y = RowMiddle(2);
  const Case cases[] = {
      {"left edge", box->left + 0.002f, CEffectControl::kDragLeft, CursorShape::kSizeWE},
      {"right edge", box->right - 0.002f, CEffectControl::kDragRight, CursorShape::kSizeWE},
      {"inside", (box->left + box->right) / 2, CEffectControl::kDragBox, CursorShape::kSizeAll},
  };
  for (const Case& c : cases) {
    services.cursors.shapes.clear();
    MoveTo(c.x, y);
    EXPECT_EQ(box->dragMode, c.mode) << c.where;
    EXPECT_EQ(services.cursors.shapes, std::vector<CursorShape>{c.cursor}) << c.where;
  }

  // Off the box (only a direct call gets there: the routing sends moves to
  // a box only inside it): no drag, the pointer is left alone.
  services.cursors.shapes.clear();
  box->OnMouseMove(box->right + 0.1f, y);
  EXPECT_EQ(box->dragMode, CEffectControl::kDragNone);
  EXPECT_TRUE(services.cursors.shapes.empty());
}

TEST_F(EffectControlTest, OffTheBoxesThePointerGetsTheArrowBack) {
  const float y = RowMiddle(2);
  MoveTo((box->left + box->right) / 2, y);
  MoveTo(box->right + 0.05f, y);  // an empty place of the strip
  EXPECT_EQ(services.cursors.shapes,
            (std::vector<CursorShape>{CursorShape::kSizeAll, CursorShape::kArrow}));
  MoveTo(box->right + 0.06f, y);  // once only
  MoveTo(0.1f, 0.1f);             // outside the timeline: no move reaches it
  EXPECT_EQ(services.cursors.shapes.size(), 2u);

  // While a box is dragged its shape stays, though the pointer leaves it.
  MoveTo(box->right - 0.002f, y);
  Press();
  MoveTo(box->left - 0.1f, y);
  EXPECT_EQ(services.cursors.Current(), CursorShape::kSizeWE);
  Lift();
}

TEST_F(EffectControlTest, APressPicksTheEffectShowsItsTimesAndCapturesTheMouse) {
  MoveTo((box->left + box->right) / 2, RowMiddle(2));
  Press();
  EXPECT_EQ(host.currentEffect, effect);
  ASSERT_EQ(host.shownTimes.size(), 1u);
  EXPECT_EQ(host.shownTimes[0].start, 12.0);
  EXPECT_EQ(host.shownTimes[0].end, 24.0);
  EXPECT_TRUE(box->dragging);
  EXPECT_TRUE(box->captured);
  EXPECT_EQ(Orka::App::GetFocusedControl(), box);

  // The release is heard far outside the box.
  MoveTo(0.1f, 0.1f);
  Lift();
  EXPECT_FALSE(box->dragging);
  EXPECT_FALSE(box->captured);
}

TEST_F(EffectControlTest, ResizingStopsAHundredthShortOfTheOtherEdge) {
  const int y = PixelY(RowMiddle(2));
  const float left0 = box->left, right0 = box->right;

  // The right edge dragged leftwards past the left edge.
  MoveToPixel(PixelX(right0) - 2, y);
  ASSERT_EQ(box->dragMode, CEffectControl::kDragRight);
  Press();
  SlideX(PixelX(right0) - 2, PixelX(left0) - 40, y);
  Lift();
  EXPECT_EQ(box->left, left0);
  EXPECT_GT(box->right - box->left, 0.01f);
  EXPECT_LE(box->right - box->left, 0.01f + 1.0f / 1024.0f);
  EXPECT_NEAR(effect->end, panel->XToTime(box->right), 1e-9);
  EXPECT_EQ(effect->start, 12.0);
  EXPECT_NEAR(host.shownTimes.back().end, effect->end, 1e-9);

  // The left edge dragged rightwards past the right edge.
  const float right1 = box->right;
  MoveToPixel(PixelX(box->left) + 1, y);
  ASSERT_EQ(box->dragMode, CEffectControl::kDragLeft);
  Press();
  SlideX(PixelX(box->left) + 1, PixelX(right1) + 40, y);
  Lift();
  EXPECT_EQ(box->right, right1);
  EXPECT_LT(box->left, right1 - 0.01f);
  EXPECT_GE(box->left, right1 - 0.01f - 1.0f / 1024.0f);
  EXPECT_NEAR(effect->start, panel->XToTime(box->left), 1e-9);
}

TEST_F(EffectControlTest, MovingTheBoxDownARowChangesItsLayerAndSnapsIt) {
  const float rowHeight = (kStrip.bottom - kStrip.top) / 8;
  const int x0 = PixelX((box->left + box->right) / 2), y0 = PixelY(RowMiddle(2));
  MoveToPixel(x0, y0);
  ASSERT_EQ(box->dragMode, CEffectControl::kDragBox);
  Press();
  const float grabbedLeft = box->left - x0 / 1024.0f;
  // 20 pixels right and one row (15.84 pixels) and a bit down.
  MoveToPixel(x0 + 10, y0 + 8);
  MoveToPixel(x0 + 20, y0 + 17);
  Lift();

  EXPECT_EQ(effect->layer, 3);
  EXPECT_NEAR(box->top, kStrip.top + 3 * rowHeight, 1e-6f);
  EXPECT_NEAR(box->bottom, kStrip.top + 4 * rowHeight, 1e-6f);
  EXPECT_NEAR(box->left, (x0 + 20) / 1024.0f + grabbedLeft, 1e-5f);
  EXPECT_NEAR(effect->start, 12.0 + 20.0 / 1024.0 / 0.67 * 60.0, 1e-3);
  EXPECT_NEAR(effect->end - effect->start, 12.0, 1e-3);
  EXPECT_TRUE(SameRect(*box, panel->EffectBox(*effect)));
  EXPECT_NEAR(host.shownTimes.back().start, effect->start, 1e-9);
}

TEST_F(EffectControlTest, ABoxDraggedOffTheStripStaysOnTheNearestLayer) {
  const int x0 = PixelX((box->left + box->right) / 2), y0 = PixelY(RowMiddle(2));
  MoveToPixel(x0, y0);
  Press();
  MoveToPixel(x0, PixelY(0.5f));  // far above the strip
  EXPECT_EQ(effect->layer, 0);
  MoveToPixel(x0, PixelY(0.99f));  // below it
  EXPECT_EQ(effect->layer, 7);
  Lift();
}

TEST_F(EffectControlTest, ARightClickShowsTheEffectsParameters) {
  MoveTo((box->left + box->right) / 2, RowMiddle(2));
  host.currentEffect = nullptr;
  PressRight();
  ASSERT_EQ(host.edited.size(), 1u);
  EXPECT_EQ(host.edited[0], static_cast<CModifier*>(effect));
  EXPECT_EQ(host.currentEffect, effect) << "the effect listed is the picked one";
  ASSERT_EQ(host.shownTimes.size(), 1u);
  EXPECT_EQ(host.shownTimes[0].start, effect->start);
  EXPECT_EQ(host.shownTimes[0].end, effect->end);

  box->effect = nullptr;
  box->OnRightButtonDown(0.0f, 0.0f);
  ASSERT_EQ(host.edited.size(), 2u);
  EXPECT_EQ(host.edited[1], nullptr);
}

TEST_F(EffectControlTest, DeleteOnTheFocusedBoxTakesTheEffectOutOfTheGroup) {
  IEffect* before = AddLoggingEffect(*main, "a", 0.0, 30.0, 0);
  IEffect* after = AddLoggingEffect(*main, "b", 15.0, 40.0, 5);
  ASSERT_TRUE(Orka::Patterns::RegisterObject("e", effect));
  GetEffectRegistry()["e"] = effect;
  panel->ShowGroup(nullptr);
  panel->ShowGroup(main);
  ASSERT_EQ(panel->children.size(), 3u);
  CControl* focusedBox = panel->children[0];  // the box of "e"

  ClickAt((focusedBox->left + focusedBox->right) / 2, RowMiddle(2));
  ASSERT_EQ(Orka::App::GetFocusedControl(), focusedBox);
  ASSERT_EQ(host.currentEffect, effect);
  PressKey(Orka::Platform::VK::kDelete);
  EXPECT_EQ(host.currentEffect, nullptr);

  ASSERT_EQ(main->effects.size(), 2u);
  EXPECT_EQ(main->effects[0].get(), before);
  EXPECT_EQ(main->effects[1].get(), after);
  ASSERT_EQ(panel->children.size(), 2u);
  EXPECT_EQ(dynamic_cast<CEffectControl*>(panel->children[0])->effect, before);
  EXPECT_EQ(dynamic_cast<CEffectControl*>(panel->children[1])->effect, after);
  EXPECT_EQ(Orka::App::GetFocusedControl(), nullptr);

  // Still alive and registered; no longer drawn by the group.
  EXPECT_EQ(Orka::Patterns::FindObject("e"), effect);
  EXPECT_EQ(GetEffectRegistry().at("e"), effect);
  log.clear();
  main->Render(20.0);
  for (const std::string& line : log) EXPECT_NE(line.rfind("e.", 0), 0u) << line;
  EXPECT_FALSE(log.empty());
}

TEST_F(EffectControlTest, KeysOtherThanDeleteDoNothing) {
  ClickAt((box->left + box->right) / 2, RowMiddle(2));
  PressKey('D');
  PressKey(Orka::Platform::VK::kBack);
  EXPECT_EQ(main->effects.size(), 1u);
  EXPECT_EQ(panel->children.size(), 1u);
}

TEST_F(EffectControlTest, DrawsAFramedWhiteBoxWithItsCaption) {
  Draw({box});
  const std::vector<DrawnRect> rects = DrawnRects(Device());
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].color, 0x00000000u);
  EXPECT_TRUE(At(rects[0], CRect{box->left, box->right, box->top, box->bottom}));
  EXPECT_EQ(rects[1].color, 0x00FFFFFFu);
  EXPECT_TRUE(At(rects[1], CRect{box->left + 0.0025f, box->right - 0.0025f, box->top + 0.0033333f,
                                 box->bottom - 0.0033333f}));
  EXPECT_EQ(DrawnTexts(Device()), std::vector<std::string>{"Mosa::CLoggingEffect e"});
  EXPECT_EQ(Device().Texts()[0].color, 0xFF000000u);
}

TEST(EffectTimeText, WritesSixSignificantDigits) {
  EXPECT_EQ(EffectTimeText(12.3456789), "12.3457");
  EXPECT_EQ(EffectTimeText(60.0), "60");
  EXPECT_EQ(EffectTimeText(38.955223880597), "38.9552");
  EXPECT_EQ(EffectTimeText(0.0), "0");
  EXPECT_EQ(EffectTimeText(1234567.0), "1.23457e+06");
}

}  // namespace
}  // namespace Mosa::Testing
