// The playback keys of the player in a real window: the program runs under
// an Xvfb server of its own, plays a demo whose picture fades out over half
// a minute, and xdotool presses the keys. Space freezes the picture (two
// screenshots a second apart are the same) and lets it play on (the
// picture moves again); F1 shows the overlay box with its text over the
// picture; Escape ends the program at once. The screenshots go to
// playback-window-out/ of the build folder.
//
// Skips where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/builder_set.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "effects/effect_draw_visual.h"
#include "generators/texture.h"
#include "generators/texture_modifier_file.h"
#include "platform/image/image_file.h"
#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/editor_session.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Image;
using Clock = std::chrono::steady_clock;

constexpr const char* kShots = "playback-window-out";
// Below the overlay box, whose frame figures change from frame to frame.
const PixelRegion kBelowOverlay = Area(0.0f, 1.0f, 0.1f, 1.0f);
const PixelRegion kOverlay = Area(0.775f, 0.995f, 0.006f, 0.066f);

// "main" of 30 s: a blue picture over the whole screen, fading out over
// the whole length (the fade scales the picture and the grey behind it),
// so that every second looks different.
void SaveFadingDemo(const std::string& folder) {
  Orka::Platform::ScopedRecordingServices quiet;  // the writer's trace
  Orka::App::CBuilderSet builders;
  std::vector<uint32_t> texels(32 * 32, 0xFF204080);
  ASSERT_TRUE(Orka::Platform::WritePngFile(folder + "/blue.png", 32, 32, texels));

  CDemo demo;
  CGroup& main = *demo.FindGroup("main");
  main.length = 30.0;
  auto* visual = new CEffectDrawVisual;
  visual->name = "fade";
  visual->start = 0.0;
  visual->end = 30.0;
  auto& strings = static_cast<Orka::Patterns::CParametrizableAgregation<std::string>&>(*visual);
  auto& floats = static_cast<Orka::Patterns::CParametrizableAgregation<float>&>(*visual);
  auto& bools = static_cast<Orka::Patterns::CParametrizableAgregation<bool>&>(*visual);
  strings.SetValue("texture", "blue");
  floats.SetValue("startfade", 0.0f);
  floats.SetValue("endfade", 30.0f);
  bools.SetValue("dofade", true);
  bools.SetValue("isin", false);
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

// Two shots a second apart, below the overlay: whether they are the same.
bool StandsStill(EditorSession& player, Image* last) {
  const Image before = player.Shot();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  *last = player.Shot();
  return !before.argb.empty() && !last->argb.empty() &&
         DifferingShare(before, *last, kBelowOverlay) == 0.0;
}

// Polls pairs of shots until the picture stands still; false after the
// deadline.
bool WaitUntilStill(EditorSession& player, Image* last) {
  const auto deadline = Clock::now() + std::chrono::seconds(static_cast<int>(kEditorDeadline));
  while (Clock::now() < deadline && player.Program().Running()) {
    if (StandsStill(player, last)) return true;
  }
  return false;
}

class PlaybackWindowTest : public XWindowTest {
 protected:
  TempFolder work;
};

TEST_F(PlaybackWindowTest, SpacePausesAndResumesThePlayerAndF1ShowsTheOverlay) {
  SaveFadingDemo(work.Path());
  if (HasFatalFailure()) return;

  EditorSession player(display->Display(), screen.get(), work.Path(), {"--windowed"});
  ASSERT_TRUE(player.Started());
  ASSERT_TRUE(player.WaitForWindow()) << player.Program().ErrSoFar();

  // Playing: the picture darkens.
  const Image lit = player.WaitFor([](const Image& shot) { return RgbAt(shot, 512, 500) != 0; });
  ASSERT_FALSE(lit.argb.empty()) << "the demo never showed " << player.Program().ErrSoFar();
  const Image brighter = player.WaitForChange(lit, kBelowOverlay);
  ASSERT_FALSE(brighter.argb.empty()) << "the picture does not move while playing";
  KeepShot(brighter, kShots, "1-playing");

  // Space: the picture stands still, shot after shot.
  player.Key("space");
  Image paused;
  ASSERT_TRUE(WaitUntilStill(player, &paused)) << "the picture never stood still";
  for (int i = 0; i < 2; ++i) {
    Image again;
    EXPECT_TRUE(StandsStill(player, &again)) << "the paused picture moved";
    EXPECT_EQ(DifferingShare(paused, again, kBelowOverlay), 0.0);
  }
  KeepShot(paused, kShots, "2-paused");

  // F1: the overlay's black box, with white text in it, over the picture.
  player.Key("F1");
  const Image overlay = player.WaitFor([&](const Image& shot) {
    return RgbAt(shot, kOverlay.x + 2, kOverlay.y + 2) == 0 &&
           DifferingShare(paused, shot, kOverlay) > 0.5;
  });
  ASSERT_FALSE(overlay.argb.empty()) << "no overlay";
  KeepShot(overlay, kShots, "3-overlay");
  // White text: every channel light (the picture's red is not).
  int whiteTexels = 0;
  for (int y = kOverlay.y; y < kOverlay.y + kOverlay.height; ++y) {
    for (int x = kOverlay.x; x < kOverlay.x + kOverlay.width; ++x) {
      const uint32_t rgb = RgbAt(overlay, x, y);
      whiteTexels += (rgb >> 16) > 0xC0 && ((rgb >> 8) & 0xFF) > 0xC0 && (rgb & 0xFF) > 0xC0;
    }
  }
  EXPECT_GT(whiteTexels, 100) << "the overlay shows its text";
  EXPECT_EQ(DifferingShare(paused, overlay, kBelowOverlay), 0.0) << "still paused";

  // Space again: playing on, the picture moves again; F1 hides the box.
  player.Key("space");
  const Image playing = player.WaitForChange(overlay, kBelowOverlay);
  ASSERT_FALSE(playing.argb.empty()) << "the picture does not play on";
  player.Key("F1");
  const Image hidden = player.WaitFor(
      [&](const Image& shot) { return RgbAt(shot, kOverlay.x + 2, kOverlay.y + 2) != 0; });
  EXPECT_FALSE(hidden.argb.empty()) << "the overlay stays";
  KeepShot(hidden, kShots, "4-playing-on");

  // Escape ends the player at once.
  player.Key("Escape");
  const ChildOutcome outcome = player.Program().Wait();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

// The settle handshake in the player: a picture settled after keys shows
// what every one of them did, with no wait on the picture itself. Paused
// first, so that nothing but the keys changes the picture; F1 shows the
// overlay and F1 again hides it. The first F1 and the request reach a
// stopped program, which hears both in one go when it runs on: the answer
// must still wait for the frames that show the key.
TEST_F(PlaybackWindowTest, TheSettledPictureShowsWhatTheKeysSentBeforeDid) {
  SaveFadingDemo(work.Path());
  if (HasFatalFailure()) return;

  EditorSession player(display->Display(), screen.get(), work.Path(), {"--windowed"});
  ASSERT_TRUE(player.Started());
  ASSERT_TRUE(player.WaitForWindow()) << player.Program().ErrSoFar();
  player.Key("space");
  const Image paused = player.Settle();
  ASSERT_FALSE(paused.argb.empty());
  ASSERT_NE(RgbAt(paused, kOverlay.x + 2, kOverlay.y + 2), 0u) << "no picture behind the box";

  const pid_t pid = player.Program().Pid();
  const unsigned long window = player.WindowId();
  const long lastRequest = screen->Cardinal(window, "_MOSA_SETTLE");
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  player.Key("F1");
  // Runs the program on once the next request is on the window (or after
  // the deadline, when it never comes).
  std::thread resume([&] {
    XScreen watcher(display->Display());
    const auto deadline = Clock::now() + std::chrono::seconds(static_cast<int>(kEditorDeadline));
    while (watcher.Cardinal(window, "_MOSA_SETTLE") == lastRequest && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(pid, SIGCONT);
  });
  const Image overlay = player.Settle();
  resume.join();
  ASSERT_FALSE(overlay.argb.empty());
  EXPECT_EQ(RgbAt(overlay, kOverlay.x + 2, kOverlay.y + 2), 0u) << "no overlay";
  EXPECT_GT(DifferingShare(paused, overlay, kOverlay), 0.5);

  player.Key("F1");
  const Image hidden = player.Settle();
  ASSERT_FALSE(hidden.argb.empty());
  EXPECT_EQ(DifferingShare(paused, hidden, Area(0.0f, 1.0f, 0.0f, 1.0f)), 0.0)
      << "the box stays, or the picture moved while paused";

  player.Key("Escape");
  EXPECT_EQ(player.Program().Wait().exitCode, 0);
}

// In the editor's window F1 shows the same box, over the free corner of the
// picture, and Space (no text box has the focus) plays the preview as the
// "Play" button does, whose caption turns to "Pause".
TEST_F(PlaybackWindowTest, F1AndSpaceInTheEditor) {
  EditorSession editor(display->Display(), screen.get(), work.Path());
  Image before;
  ASSERT_TRUE(editor.StartOnEmptyFolder(&before));

  editor.Key("F1");
  const Image overlay = editor.WaitFor(
      [&](const Image& shot) { return RgbAt(shot, kOverlay.x + 2, kOverlay.y + 2) == 0; });
  ASSERT_FALSE(overlay.argb.empty()) << "no overlay";
  KeepShot(overlay, kShots, "5-editor-overlay");
  EXPECT_GT(DifferingShare(before, overlay, kOverlay), 0.5);

  const PixelRegion playButton = Area(kPlay.x - 0.05f, kPlay.x + 0.05f, kPlay.y - 0.01f,
                                      kPlay.y + 0.01f);
  editor.Key("space");
  const Image playing = editor.WaitForChange(overlay, playButton);
  ASSERT_FALSE(playing.argb.empty()) << "Space did not play the preview";
  KeepShot(playing, kShots, "6-editor-playing");
  EXPECT_EQ(editor.Exit().exitCode, 0);
}

}  // namespace
}  // namespace Mosa::Testing
