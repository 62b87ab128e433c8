// The curve's key area: appending keys by clicks, their drawing, hover
// picking and dragging, and the value path.
#include "editor/curve_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "demo/curve.h"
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

TEST_F(CurveControlTest, DrawsTheCurvesValueOverItsSpanAtAHundredPoints) {
  curve->keys = {{0.0f, 0.25f, 0.0f}, {1.0f, 0.75f, 0.0f}};
  curve->start = 2.0;
  curve->end = 6.0;
  Draw({control});

  const std::vector<DrawnLine> xPath = OfColor(DrawnLines(Device()), 0xFF00A000);
  const std::vector<DrawnLine> yPath = OfColor(DrawnLines(Device()), 0xFFC000C0);
  ASSERT_EQ(xPath.size(), 99u);
  ASSERT_EQ(yPath.size(), 99u);
  // From the left edge at the start to the right edge at the end.
  EXPECT_NEAR(yPath.front().x1, kArea.left * 1024.0f, 0.01f);
  EXPECT_NEAR(yPath.back().x2, kArea.right * 1024.0f, 0.01f);
  for (size_t i = 0; i < 99; ++i) {
    const double t = 2.0 + 4.0 * static_cast<double>(i) / 99.0;
    const Vector3 value = curve->Evaluate(t);
    EXPECT_NEAR(yPath[i].y1, Y(0.5f - 0.5f * value.y) * 768.0f, 0.01f) << i;
    EXPECT_NEAR(xPath[i].y1, Y(0.5f - 0.5f * value.x) * 768.0f, 0.01f) << i;
  }
  // The y path passes through the first key's height: value y at the start
  // is that of key 0.
  EXPECT_NEAR(yPath.front().y1, Y(0.25f) * 768.0f, 0.01f);
  // Named by a legend in the paths' colours.
  ASSERT_EQ(Device().Texts().size(), 2u);
  EXPECT_EQ(Device().Texts()[0].text, "x");
  EXPECT_EQ(Device().Texts()[0].color, 0xFF00A000u);
  EXPECT_EQ(Device().Texts()[1].text, "y");
  EXPECT_EQ(Device().Texts()[1].color, 0xFFC000C0u);
  // Drawn inside the control: clipped to it.
  for (const auto& call : Device().Draws()) {
    if (call.ScreenVertices().size() == 2 && call.ScreenVertices()[0].diffuse == 0xFF00A000) {
      EXPECT_EQ(call.draw.scissorRect.left, static_cast<int>(kArea.left * 1024.0f));
      break;
    }
  }
}

}  // namespace
}  // namespace Mosa::Testing
