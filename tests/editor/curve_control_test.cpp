// The curve's key area: appending keys by clicks, their drawing, hover
// picking, dragging and removing, and where the curve is at the demo time.
#include "editor/curve_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "demo/curve.h"
#include "platform/window_message.h"
#include "tests/editor/widget_test_support.h"

namespace Mosa::Testing {
namespace {

using Orka::Zef::CRect;

// The key area where the application's curve editor has it, showing an
// empty curve.
class CurveControlTest : public WidgetTest {
 protected:
  static constexpr CRect kArea{0.443f, 0.995f, 0.731666667f, 0.993333333f};

  void SetUp() override {
    WidgetTest::SetUp();
    control = new CCurveControl(kArea);
    curve = CreateCurve("c");
    control->SetCurve(curve);
  }

  // The picture point of key (u, v).
  static float X(float u) { return kArea.left + (kArea.right - kArea.left) * u; }
  static float Y(float v) { return kArea.top + (kArea.bottom - kArea.top) * v; }

  // (u, v) of a picture point, as the control computes it.
  static float U(float x) { return (x - kArea.left) / (kArea.right - kArea.left); }
  static float V(float y) { return (y - kArea.top) / (kArea.bottom - kArea.top); }

  CCurveControl* control = nullptr;
  CCurve* curve = nullptr;
};

TEST_F(CurveControlTest, ThreeClicksMakeThreeKeysInClickOrderJoinedByTwoLines) {
  const float points[3][2] = {{0.9f, 0.8f}, {0.5f, 0.75f}, {0.7f, 0.95f}};
  for (const auto& p : points) {
    control->OnLeftButtonDown(p[0], p[1]);
    control->OnLeftButtonUp(p[0], p[1]);
  }
  ASSERT_EQ(curve->keys.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(curve->keys[k].x, U(points[k][0]), 1e-6f) << k;
    EXPECT_NEAR(curve->keys[k].y, V(points[k][1]), 1e-6f) << k;
    EXPECT_EQ(curve->keys[k].z, 0.0f);
  }

  Draw({control});
  const std::vector<DrawnRect> keys = OfColor(DrawnRects(Device()), 0x000064FF);
  ASSERT_EQ(keys.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(At(keys[k], CRect{points[k][0] - 0.0025f, points[k][0] + 0.0025f,
                                  points[k][1] - 0.0033333f, points[k][1] + 0.0033333f}));
  }
  const std::vector<DrawnLine> joins = OfColor(DrawnLines(Device()), 0x64646464);
  ASSERT_EQ(joins.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(joins[k].x1, points[k][0] * 1024.0f, 0.01f);
    EXPECT_NEAR(joins[k].y1, points[k][1] * 768.0f, 0.01f);
    EXPECT_NEAR(joins[k].x2, points[k + 1][0] * 1024.0f, 0.01f);
    EXPECT_NEAR(joins[k].y2, points[k + 1][1] * 768.0f, 0.01f);
  }
  // No key is picked: none is red.
  EXPECT_TRUE(OfColor(DrawnRects(Device()), 0x00FF0000).empty());
}

TEST_F(CurveControlTest, HoveringNearAKeyPicksItAndDrawsItRed) {
  curve->keys = {{0.2f, 0.3f, 0.0f}, {0.6f, 0.5f, 0.0f}};
  struct Case {
    float dx, dy;
    int picked;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0},      {0.0049f, 0.0f, 0},   {-0.0049f, 0.0066f, 0},
      {0.0051f, 0.0f, -1},  {0.0f, 0.0068f, -1},  {0.0f, -0.0068f, -1},
  };
  for (const Case& c : cases) {
    control->OnMouseMove(X(0.2f) + c.dx, Y(0.3f) + c.dy);
    EXPECT_EQ(control->pickedKey, c.picked) << c.dx << ", " << c.dy;
  }
  control->OnMouseMove(X(0.6f), Y(0.5f));
  EXPECT_EQ(control->pickedKey, 1);

  Draw({control});
  const std::vector<DrawnRect> red = OfColor(DrawnRects(Device()), 0x00FF0000);
  ASSERT_EQ(red.size(), 1u);
  EXPECT_TRUE(At(red[0], CRect{X(0.6f) - 0.0025f, X(0.6f) + 0.0025f, Y(0.5f) - 0.0033333f,
                               Y(0.5f) + 0.0033333f}));
}

TEST_F(CurveControlTest, PressingOnAPickedKeyDragsItWhileTheMouseIsCaptured) {
  curve->keys = {{0.2f, 0.3f, 0.0f}, {0.6f, 0.5f, 0.0f}};
  MoveTo(X(0.6f), Y(0.5f));
  ASSERT_EQ(control->pickedKey, 1);
  Press();
  EXPECT_TRUE(control->dragging);
  EXPECT_TRUE(control->captured);
  EXPECT_EQ(curve->keys.size(), 2u);  // no key appended

  MoveTo(X(0.8f), Y(0.1f));
  EXPECT_NEAR(curve->keys[1].x, 0.8f, 0.002f);
  EXPECT_NEAR(curve->keys[1].y, 0.1f, 0.005f);
  EXPECT_EQ(control->pickedKey, 1);

  // Out of the control: the key stays at its edge, the release is heard.
  MoveTo(0.2f, 0.5f);
  EXPECT_EQ(curve->keys[1].x, 0.0f);
  EXPECT_EQ(curve->keys[1].y, 0.0f);
  Lift();
  EXPECT_FALSE(control->dragging);
  EXPECT_FALSE(control->captured);
  EXPECT_NEAR(curve->keys[0].x, 0.2f, 1e-6f);  // the other key did not move

  // After the release moving the pointer picks again instead of dragging.
  MoveTo(X(0.5f), Y(0.5f));
  EXPECT_EQ(curve->keys[1].x, 0.0f);
  EXPECT_EQ(control->pickedKey, -1);
}

TEST_F(CurveControlTest, WithoutACurveClicksAndMovesAreIgnoredAndOnlyTheFrameIsDrawn) {
  control->SetCurve(nullptr);
  control->OnLeftButtonDown(0.7f, 0.8f);
  control->OnMouseMove(0.7f, 0.8f);
  EXPECT_EQ(control->pickedKey, -1);
  EXPECT_FALSE(control->dragging);
  EXPECT_TRUE(curve->keys.empty());

  Draw({control});
  EXPECT_EQ(DrawnRects(Device()).size(), 2u);  // frame and inner area
  EXPECT_TRUE(DrawnLines(Device()).empty());
}

// The keys' square shows only the path the curve travels (its keys joined
// in order) and, on it, where the curve is at the demo time; its value over
// time is no second set of lines over the keys, which would not pass
// through them.
TEST_F(CurveControlTest, MarksWhereTheCurveIsAtTheDemoTimeOnThePathThroughItsKeys) {
  curve->keys = {{0.2f, 0.2f, 0.0f}, {0.8f, 0.6f, 0.0f}};
  curve->start = 2.0;
  curve->end = 6.0;
  curve->scale = 2.0f;
  struct Case {
    double time;
    float u, v;  // the point of the path at that time
    const char* status;
  };
  const Case cases[] = {
      {0.0, 0.2f, 0.2f, "scale 2, 2 s to 6 s; at 0.00 s: x -1.200, y 1.200"},  // before the start
      {3.0, 0.5f, 0.4f, "scale 2, 2 s to 6 s; at 3.00 s: x 0.000, y 0.400"},   // half way to key 1
      {5.0, 0.8f, 0.6f, "scale 2, 2 s to 6 s; at 5.00 s: x 1.200, y -0.400"},  // the last key holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    player.time = c.time;
    Draw({control});
    const std::vector<DrawnLine> lines = DrawnLines(Device());
    const std::vector<DrawnLine> joins = OfColor(lines, 0x64646464);
    ASSERT_EQ(joins.size(), 1u);
    const std::vector<DrawnLine> mark = OfColor(lines, 0xFFFF8000);
    ASSERT_EQ(mark.size(), 4u);  // a hollow square
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const DrawnLine& side : mark) {
      minX = std::min({minX, side.x1, side.x2});
      maxX = std::max({maxX, side.x1, side.x2});
      minY = std::min({minY, side.y1, side.y2});
      maxY = std::max({maxY, side.y1, side.y2});
    }
    EXPECT_NEAR((minX + maxX) / 2, X(c.u) * 1024.0f, 0.05f);
    EXPECT_NEAR((minY + maxY) / 2, Y(c.v) * 768.0f, 0.05f);
    // The value over time is not drawn over the keys.
    EXPECT_TRUE(OfColor(lines, 0xFF00A000).empty());
    EXPECT_TRUE(OfColor(lines, 0xFFC000C0).empty());
    ASSERT_EQ(Device().Texts().size(), 1u);
    EXPECT_EQ(Device().Texts()[0].text, c.status);
  }
}

TEST_F(CurveControlTest, ARightClickOrDeleteRemovesTheKeyUnderThePointer) {
  curve->keys = {{0.2f, 0.3f, 0.0f}, {0.6f, 0.5f, 0.0f}, {0.8f, 0.2f, 0.0f}};
  // A right click beside every key removes nothing.
  control->OnRightButtonDown(X(0.4f), Y(0.4f));
  EXPECT_EQ(curve->keys.size(), 3u);
  control->OnRightButtonDown(X(0.6f), Y(0.5f));
  ASSERT_EQ(curve->keys.size(), 2u);
  EXPECT_EQ(curve->keys[1].x, 0.8f);
  EXPECT_EQ(control->pickedKey, -1);
  // Delete removes the hovered key; with none hovered it removes nothing.
  control->OnMouseMove(X(0.2f), Y(0.3f));
  ASSERT_EQ(control->pickedKey, 0);
  control->OnKeyDown(Orka::Platform::VK::kDelete);
  ASSERT_EQ(curve->keys.size(), 1u);
  EXPECT_EQ(curve->keys[0].x, 0.8f);
  control->OnKeyDown(Orka::Platform::VK::kDelete);
  EXPECT_EQ(curve->keys.size(), 1u);
  // Not while a key is dragged: the drag holds an index into the keys.
  control->OnMouseMove(X(0.8f), Y(0.2f));
  control->OnLeftButtonDown(X(0.8f), Y(0.2f));
  control->OnKeyDown(Orka::Platform::VK::kDelete);
  control->OnRightButtonDown(X(0.8f), Y(0.2f));
  EXPECT_EQ(curve->keys.size(), 1u);
  control->OnLeftButtonUp(X(0.8f), Y(0.2f));
}

}  // namespace
}  // namespace Mosa::Testing
