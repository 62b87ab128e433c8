// The cost strip in the editor's real window: the sample demo is opened,
// "Play" plays "main" for a while and "Pause" stops it, and the strip at
// the top of the timeline's ruler shows colours where the preview played
// and stays grey beyond. Screenshots go to cost-strip-window-out/
// of the build folder.
//
// Skips where Xvfb, xdotool or the built sample is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/cost_strip.h"
#include "tests/support/child_process.h"
#include "tests/support/editor_session.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Image;

// The sample's "main" along the timeline's strip.
constexpr double kMainLength = 30.72;
// The band: from the ruler's top edge (the timeline's top, 0.725) down.
constexpr float kBandTop = 0.725f + CCostStrip::kInset;
constexpr float kBandBottom = kBandTop + CCostStrip::kHeight;

int XOfTime(double t) {
  return Px(kStripLeft + static_cast<float>(t / kMainLength) * (kStripRight - kStripLeft));
}
int BandMiddleY() { return (Py(kBandTop) + Py(kBandBottom)) / 2 + 1; }

class CostStripWindowTest : public XWindowTest {};

TEST_F(CostStripWindowTest, ThePlayedPartOfTheTimelineShowsItsCostOverTheRuler) {
  const std::string sample = std::string(MOSA_BINARY_DIR) + "/sample";
  if (!std::filesystem::exists(sample + "/demo.dem")) GTEST_SKIP() << "no sample in " << sample;

  // The editor only reads the sample's folder: nothing is saved.
  EditorSession editor(display->Display(), screen.get(), sample);
  ASSERT_TRUE(editor.Started());
  ASSERT_TRUE(editor.WaitForEditor()) << editor.Program().ErrSoFar();
  const Image before = editor.Settle();
  ASSERT_FALSE(before.argb.empty()) << "the editor does not take clicks";
  KeepShot(before, "cost-strip-window-out", "01_loaded");
  const uint32_t ruler = RgbAt(before, XOfTime(0.5), BandMiddleY());
  const uint32_t empty = CCostStrip::kEmptyColor & 0xFFFFFF;
  const auto measured = [&](const Image& shot, double t) {
    const uint32_t rgb = RgbAt(shot, XOfTime(t), BandMiddleY());
    return rgb != ruler && rgb != empty;
  };

  // Played until the strip has reached 3 s of "main", then paused.
  editor.Click(kPlay);
  const Image played = editor.WaitFor(
      [&](const Image& shot) { return measured(shot, 3.0); });
  ASSERT_FALSE(played.argb.empty()) << "no cost strip appears while the preview plays";
  editor.Click(kPlay);
  const Image shot = editor.Settle();
  ASSERT_FALSE(shot.argb.empty());
  KeepShot(shot, "cost-strip-window-out", "02_played_and_paused");

  // Where the preview played: a colour of the ramp (never the grey of
  // unplayed times, nor the ruler's own); far beyond: the grey band.
  for (double t : {0.2, 1.0, 2.0, 2.8}) EXPECT_TRUE(measured(shot, t)) << "at " << t << " s";
  EXPECT_EQ(RgbAt(shot, XOfTime(25.0), BandMiddleY()), empty);

  const ChildOutcome outcome = editor.Exit();
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

}  // namespace
}  // namespace Mosa::Testing
