// The timeline's cost strip: costs kept by group time, the colour ramp,
// the band drawn at the ruler's top along the shown group's time axis, and
// the editor feeding it from the frames of the playing preview only.
#include "editor/cost_strip.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/button.h"
#include "editor/mosa.h"
#include "tests/editor/editor_shell_fixture.h"
#include "tests/editor/widget_test_support.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Color;

// A frame in which group cost cpu and gpu microseconds at group time t.
ProfileFrame GroupFrame(const ProfileSubject& group, double t, double cpu, double gpu = -1.0) {
  ProfileFrame frame;
  frame.demoTime = t;
  ProfileRow row;
  row.subject = &group;
  row.renderUs = cpu;
  row.gpuUs = gpu;
  frame.rows.push_back(row);
  return frame;
}

const ProfileSubject kMain{"main", "", kGroupClass};
const ProfileSubject kOther{"other", "", kGroupClass};

TEST(CostStripTest, ColoursRunFromCoolBlueToHotRedAtTheFrameBudget) {
  struct Case {
    double us;
    Color color;
  };
  const Case cases[] = {
      {-5.0, 0xFF2050FF},   {0.0, 0xFF2050FF},    {4150.0, 0xFF00C8E8}, {8300.0, 0xFF30D040},
      {12450.0, 0xFFFFE000}, {16600.0, 0xFFFF2000}, {99999.0, 0xFFFF2000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CCostStrip::ColorOf(c.us), c.color) << c.us;
  // Half-way between two stops, half-way between their colours.
  EXPECT_EQ(CCostStrip::ColorOf(2075.0), 0xFF108CF4u);
}

TEST(CostStripTest, CostsAreKeptByGroupTimeAndLeanToRecentFrames) {
  CCostStrip strip;
  strip.OnProfiledFrame(GroupFrame(kMain, 1.01, 1000.0));
  strip.OnProfiledFrame(GroupFrame(kMain, 1.02, 1000.0, 3000.0));  // the GPU is the larger
  strip.OnProfiledFrame(GroupFrame(kMain, 2.0, 500.0));
  strip.OnProfiledFrame(GroupFrame(kOther, 1.0, 9000.0));

  // 1000, then 30 % of the way to 3000.
  EXPECT_DOUBLE_EQ(strip.CostOver("main", 1.0, 1.05), 1600.0);
  EXPECT_DOUBLE_EQ(strip.CostOver("main", 1.0, 2.05), (1600.0 + 500.0) / 2.0);
  // A span narrower than a bucket takes the bucket of its middle.
  EXPECT_DOUBLE_EQ(strip.CostOver("main", 2.001, 2.002), 500.0);
  EXPECT_LT(strip.CostOver("main", 3.0, 4.0), 0.0);     // nothing played there
  EXPECT_LT(strip.CostOver("main", -2.0, -1.0), 0.0);   // before the start
  EXPECT_LT(strip.CostOver("absent", 0.0, 10.0), 0.0);
  EXPECT_DOUBLE_EQ(strip.CostOver("other", 0.0, 10.0), 9000.0);
}

using CostStripDrawingTest = TimelineTest;

// A preview slower than the buckets leaves no unplayed gaps between its
// frames; a seek (a long step, or back) fills nothing in between.
TEST(CostStripTest, SlowFramesCoverTheTimeSinceTheFrameBefore) {
  CCostStrip strip;
  for (double t : {0.0, 0.2, 0.4}) strip.OnProfiledFrame(GroupFrame(kMain, t, 1000.0));
  for (double t : {0.05, 0.1, 0.15, 0.25, 0.35}) {
    EXPECT_DOUBLE_EQ(strip.CostOver("main", t, t + 0.01), 1000.0) << "at " << t;
  }
  strip.OnProfiledFrame(GroupFrame(kMain, 5.0, 1000.0));  // a seek
  EXPECT_LT(strip.CostOver("main", 1.0, 4.9), 0.0);
  strip.OnProfiledFrame(GroupFrame(kMain, 3.0, 1000.0));  // back
  EXPECT_LT(strip.CostOver("main", 3.1, 4.9), 0.0);
}

TEST_F(CostStripDrawingTest, TheBandLiesAtTheRulersTopAlongTheShownGroupsTimeAxis) {
  CCostStrip strip;
  editor->costs = &strip;
  main->length = 10.0;
  const Orka::Zef::CRect band = CCostStrip::Band(*panel);
  const auto inBand = [&](const DrawnRect& r) {
    return std::fabs(r.top - band.top * 768.0f) < 0.01f &&
           std::fabs(r.bottom - band.bottom * 768.0f) < 0.01f;
  };

  // Nothing measured yet: no band at all.
  Draw({editor});
  const std::vector<DrawnRect> before = DrawnRects(Device());
  EXPECT_EQ(std::count_if(before.begin(), before.end(), inBand), 0);

  strip.OnProfiledFrame(GroupFrame(kMain, 2.0, 20000.0));  // over budget
  strip.OnProfiledFrame(GroupFrame(kMain, 7.0, 0.0));
  strip.OnProfiledFrame(GroupFrame(kOther, 5.0, 8300.0));  // not the shown group
  Draw({editor});
  std::vector<DrawnRect> rects;
  for (const DrawnRect& r : DrawnRects(Device()))
    if (inBand(r)) rects.push_back(r);

  // Inside the timeline's frame, above the time labels, whose text is
  // centred 0.02 above the strip.
  EXPECT_GT(band.top, editor->top + 0.006f);
  EXPECT_LT(band.bottom, panel->top - 0.025f);
  // The grey band over the whole strip, then one column per measured time.
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_TRUE(At(rects[0], band));
  EXPECT_EQ(rects[0].color, CCostStrip::kEmptyColor);
  const auto expectAt = [&](const DrawnRect& r, double t, Color color) {
    SCOPED_TRACE("t = " + std::to_string(t));
    EXPECT_EQ(r.color, color);
    const float x = panel->TimeToX(t) * 1024.0f;
    EXPECT_LE(r.left, x);
    EXPECT_GE(r.right, x);
    EXPECT_LT(r.right - r.left, 8.0f);  // about a bucket wide
  };
  expectAt(rects[1], 2.025, 0xFFFF2000);
  expectAt(rects[2], 7.025, 0xFF2050FF);

  // Zoomed in, the same time moves along with the axis and widens.
  panel->viewStart = 0.1f;
  panel->viewEnd = 0.3f;
  Draw({editor});
  rects.clear();
  for (const DrawnRect& r : DrawnRects(Device()))
    if (inBand(r) && r.color == 0xFFFF2000) rects.push_back(r);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_LE(rects[0].left, panel->TimeToX(2.025) * 1024.0f);
  EXPECT_GE(rects[0].right, panel->TimeToX(2.025) * 1024.0f);
  EXPECT_GT(rects[0].right - rects[0].left, 10.0f);
}

class CostStripPreviewTest : public EditorShellFixture {
 protected:
  CostStripPreviewTest() {
    framework.Frame(0.0);  // the first frame: no demo.dem here
    app->messageBoxes.Clear();
  }
  void Frame(uint32_t milliseconds) {
    services.timer.Set(milliseconds);
    framework.Frame(0.0);
  }
};

TEST_F(CostStripPreviewTest, OnlyThePlayingPreviewsFramesReachTheStrip) {
  ASSERT_NE(app->GetProfiler(), nullptr);
  EXPECT_EQ(app->groupEditor->costs, &app->GetCostStrip());
  Frame(1000);
  Frame(2000);
  EXPECT_FALSE(app->GetCostStrip().HasCosts("main")) << "paused";

  Click(app->playButton);
  Frame(2500);
  Frame(3000);
  Frame(4000);
  // Frames come to the strip once their GPU times are back, a few frames
  // later on the recording device.
  Click(app->playButton);  // pause
  for (uint32_t t = 4100; t < 4600; t += 100) Frame(t);
  EXPECT_TRUE(app->GetCostStrip().HasCosts("main"));
  EXPECT_GE(app->GetCostStrip().CostOver("main", 0.5, 0.55), 0.0);
  EXPECT_GE(app->GetCostStrip().CostOver("main", 2.0, 2.05), 0.0);
  EXPECT_LT(app->GetCostStrip().CostOver("main", 10.0, 20.0), 0.0);
}

}  // namespace
}  // namespace Mosa::Testing
