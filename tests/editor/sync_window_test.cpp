// The player driven by a sync tracker, end to end: `mosa --windowed --sync`
// runs under an Xvfb server of its own against the test tracker on
// 127.0.0.1. The demo draws a rectangle whose right edge is the track
// "rect:right" and whose top is "rect.top". The test checks that the demo
// asks for both tracks, that keys of each interpolation put the edge where
// the track says at the rows the tracker seeks to, that PAUSE 0 plays and
// the rows come back, that SAVE_TRACKS writes the files, that a tracker
// gone shows in the title and is connected again, and that --render
// without a tracker then draws the same edges from the files. Screenshots
// go to sync-window-out/ of the build folder.
//
// Skips where Xvfb or xdotool is missing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "app/builder_set.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "demo/sync_track.h"
#include "effects/effect_draw_visual.h"
#include "generators/texture.h"
#include "generators/texture_modifier_file.h"
#include "platform/image/image_file.h"
#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"
#include "tests/support/editor_session.h"
#include "tests/support/sync_tracker.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Image;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

constexpr const char* kShots = "sync-window-out";
constexpr uint32_t kPictureGrey = 0x969696;
// 60 beats a minute of 4 rows: row n is n / 4 s.
const std::vector<std::string> kRate = {"--sync-bpm", "60", "--sync-rows-per-beat", "4"};

// "main" of 60 s: a blue rectangle from the picture's left edge to the
// track "rect:right", from the track "rect.top" to the bottom.
void SaveRectangleDemo(const std::string& folder) {
  Orka::Platform::ScopedRecordingServices quiet;  // the writer's trace
  Orka::App::CBuilderSet builders;
  std::vector<uint32_t> texels(16 * 16, 0xFF204080);
  ASSERT_TRUE(Orka::Platform::WritePngFile(folder + "/blue.png", 16, 16, texels));

  CDemo demo;
  CGroup& main = *demo.FindGroup("main");
  main.length = 60.0;
  auto* visual = new CEffectDrawVisual;
  visual->name = "box";
  visual->start = 0.0;
  visual->end = 60.0;
  auto& floats = static_cast<Orka::Patterns::CParametrizableAgregation<float>&>(*visual);
  floats.SetReference("x2", "sync", "rect:right");
  floats.SetReference("y1", "sync", "rect.top");
  static_cast<Orka::Patterns::CParametrizableAgregation<std::string>&>(*visual).SetValue("texture",
                                                                                          "blue");
  main.effects.emplace_back(visual);

  CTexture texture;
  texture.name = "blue";
  auto* file = new CTextureModifierFile;
  static_cast<Orka::Patterns::CParametrizableAgregation<std::string>&>(*file).SetValue(
      "filename", "blue.png");
  texture.AddModifier(file);
  GetTextureMap().emplace("blue", &texture);
  const bool saved = SaveDemo(folder + "/demo.dem", demo);
  GetTextureMap().clear();
  ASSERT_TRUE(saved);
}

// The first pixel of row y that shows the bare picture: the rectangle's
// right edge.
int EdgeAt(const Image& shot, int y) {
  for (int x = 0; x < static_cast<int>(shot.width); ++x)
    if (RgbAt(shot, x, y) == kPictureGrey) return x;
  return static_cast<int>(shot.width);
}

// The keys of "rect:right": each interpolation once, then a last key.
const std::vector<CSyncKey> kRightKeys = {
    {0, 0.2f, SyncInterpolation::kStep},   {8, 0.3f, SyncInterpolation::kLinear},
    {16, 0.7f, SyncInterpolation::kSmooth}, {24, 0.3f, SyncInterpolation::kRamp},
    {32, 0.9f, SyncInterpolation::kStep},
};

struct RowEdge {
  const char* what;
  uint32_t row;
  double right;  // the edge as a share of the picture's width
};

// Where the keys put the edge, worked out by hand from the interpolations.
const RowEdge kRowEdges[] = {
    {"step holds", 4, 0.2},
    {"linear, halfway", 12, 0.5},
    {"smooth, a quarter: 0.7 - 0.4 x 0.15625", 18, 0.6375},
    {"ramp, halfway: 0.3 + 0.6 x 0.25", 28, 0.45},
    {"after the last key", 40, 0.9},
};

class SyncWindowTest : public XWindowTest {
 protected:
  TempFolder work;
};

TEST_F(SyncWindowTest, ATrackerMovesTheRectangleAndRenderPlaysItBackFromTheFiles) {
  SaveRectangleDemo(work.Path());
  if (HasFatalFailure()) return;
  SyncTracker tracker;
  ASSERT_TRUE(tracker.Listening());

  std::vector<std::string> options = {"--windowed", "--sync", tracker.Address()};
  options.insert(options.end(), kRate.begin(), kRate.end());
  {
    EditorSession player(display->Display(), screen.get(), work.Path(), options);
    ASSERT_TRUE(player.Started());
    ASSERT_TRUE(player.WaitForWindow()) << player.Program().ErrSoFar();

    // The demo greets and asks for the two tracks its document names.
    ASSERT_TRUE(tracker.Accept()) << player.Program().ErrSoFar();
    EXPECT_THAT(tracker.WaitForTracks(2), UnorderedElementsAre("rect:right", "rect.top"));
    EXPECT_TRUE(player.WaitForTitle(
        [](const std::string& title) { return title.find("sync: connected to 127.0.0.1:") != std::string::npos; }))
        << player.Title();

    ASSERT_TRUE(tracker.Pause(true));
    ASSERT_TRUE(tracker.SetKey("rect.top", {0, 0.25f, SyncInterpolation::kStep}));
    for (const CSyncKey& key : kRightKeys) ASSERT_TRUE(tracker.SetKey("rect:right", key));

    // Each seek puts the edge where the track says.
    for (const RowEdge& c : kRowEdges) {
      SCOPED_TRACE(c.what);
      ASSERT_TRUE(tracker.SetRow(c.row));
      const int expected = static_cast<int>(std::lround(c.right * kEditorWidth));
      const Image shot = player.WaitFor([&](const Image& s) {
        return std::abs(EdgeAt(s, 500) - expected) <= 3;
      });
      EXPECT_FALSE(shot.argb.empty()) << "the edge is at " << EdgeAt(player.Shot(), 500)
                                      << ", not " << expected;
      if (shot.argb.empty()) continue;
      KeepShot(shot, kShots, "row_" + std::to_string(c.row));
      // Above the top track's 0.25 the picture is bare.
      EXPECT_EQ(RgbAt(shot, 10, 150), kPictureGrey);
      EXPECT_NE(RgbAt(shot, 10, 250), kPictureGrey);
    }

    // PAUSE 0 plays from row 8: the rows come back, the edge moves right.
    ASSERT_TRUE(tracker.SetRow(8));
    ASSERT_TRUE(tracker.Pause(false));
    EXPECT_GT(tracker.WaitForRow([](uint32_t row) { return row >= 10 && row < 16; }), 0)
        << "no rows while playing";
    ASSERT_TRUE(tracker.Pause(true));

    // SAVE_TRACKS writes both files.
    ASSERT_TRUE(tracker.SaveTracks());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Orka::Platform::ScopedRecordingServices quiet;
    CSyncTrack right, top;
    while (std::chrono::steady_clock::now() < deadline &&
           !(ReadSyncTrackFile(work.File("sync_rect-3aright.track"), &right) &&
             ReadSyncTrackFile(work.File("sync_rect.top.track"), &top)))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(right.Keys(), kRightKeys);
    ASSERT_EQ(top.Keys().size(), 1u);
    EXPECT_EQ(top.Keys()[0].value, 0.25f);

    // The tracker goes: the title says so, and the demo comes back.
    tracker.Disconnect();
    EXPECT_TRUE(player.WaitForTitle(
        [](const std::string& title) { return title.find("lost the tracker") != std::string::npos; }))
        << player.Title();
    ASSERT_TRUE(tracker.Accept());
    EXPECT_THAT(tracker.WaitForTracks(2), UnorderedElementsAre("rect:right", "rect.top"));
    EXPECT_TRUE(player.WaitForTitle(
        [](const std::string& title) { return title.find("sync: connected") != std::string::npos; }));
    EXPECT_THAT(player.Program().ErrSoFar(), HasSubstr("connection closed"));

    player.Key("Escape");
    const ChildOutcome outcome = player.Program().Wait();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  }

  // Offline, without a tracker: the files and the rate kept beside the
  // document draw the same edges, frame n at row n.
  const std::string frames = work.File("frames");
  // What Mesa keeps at exit cannot be told from a leak of ours (the suite
  // checks leaks where no GL driver loads), so the check is off for it.
  ChildOptions offline;
  offline.env = {"ASAN_OPTIONS=detect_leaks=0"};
  const ChildOutcome render = RunChild({MosaProgram(), "--offscreen", "--quiet", "--size", "256x192",
                                        "--dir", work.Path(), "--render", frames, "--fps", "4",
                                        "--frames", "41"},
                                       offline);
  ASSERT_EQ(render.exitCode, 0) << render.err;
  for (const RowEdge& c : kRowEdges) {
    SCOPED_TRACE(c.what);
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05u.png", c.row);
    Image frame;
    ASSERT_TRUE(Orka::Platform::DecodeImageFile(frames + name, &frame)) << name;
    EXPECT_NEAR(EdgeAt(frame, 120), c.right * 256, 2.0);
  }
}

}  // namespace
}  // namespace Mosa::Testing

namespace Mosa::Testing {
namespace {

constexpr uint32_t kBeatGridColor = 0x1E3C78;

// The editor on the rectangle's demo: the Sync tab shows the two tracks,
// and the timeline draws the rows as a beat grid (60 beats a minute here:
// a line a second over the whole minute; the rows between come with zoom).
TEST_F(SyncWindowTest, TheEditorListsTheTracksAndDrawsTheBeatGrid) {
  SaveRectangleDemo(work.Path());
  if (HasFatalFailure()) return;
  std::vector<std::string> options = {"--edit", "--windowed"};
  options.insert(options.end(), kRate.begin(), kRate.end());
  EditorSession editor(display->Display(), screen.get(), work.Path(), options);
  ASSERT_TRUE(editor.Started());
  ASSERT_TRUE(editor.WaitForEditor()) << editor.Program().ErrSoFar();
  const Image before = editor.Settle();
  ASSERT_FALSE(before.argb.empty());
  int gridPixels = 0;
  for (int y = kTimeline.y; y < kTimeline.y + kTimeline.height; ++y)
    for (int x = kTimeline.x; x < kTimeline.x + kTimeline.width; ++x)
      gridPixels += RgbAt(before, x, y) == kBeatGridColor;
  EXPECT_GT(gridPixels, 100) << "no beat grid on the timeline";
  KeepShot(before, kShots, "editor_beat_grid");

  editor.Click(Place{0.35f, 0.0125f});  // the Sync tab
  const Image panel = editor.Settle();
  ASSERT_FALSE(panel.argb.empty());
  KeepShot(panel, kShots, "editor_sync_panel");
  // The track list is drawn where the Effects panel's class list was.
  EXPECT_GT(DifferingShare(before, panel, Area(0.0f, 0.3f, 0.05f, 0.4f)), 0.05);
}

}  // namespace
}  // namespace Mosa::Testing
