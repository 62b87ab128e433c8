// The music under the timeline in the editor's real window: a demo whose
// "main" plays a tone that sounds for a second and rests for a second,
// from 4 s to 16 s of a 20 s group, and the sample demo. The editor runs
// under an Xvfb server of its own; the strip appears once the music was
// read, behind the rows, from the music effect's start to its end.
// Screenshots go to music-strip-window-out/ of the build folder.
//
// Skips where Xvfb, sox or the programs are missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "editor/music_strip.h"
#include "tests/support/child_process.h"
#include "tests/support/editor_session.h"
#include "tests/support/test_music.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Image;

constexpr const char* kOut = "music-strip-window-out";
constexpr uint32_t kWaveform = CMusicStrip::kWaveformColor & 0xFFFFFF;
constexpr uint32_t kBeat = CMusicStrip::kBeatColor & 0xFFFFFF;
constexpr uint32_t kEffectBoxFace = 0xFFFFFF;

// The timeline's "+".
constexpr Place kZoomIn{0.925f, 0.975f};

std::string MosaDocProgram() { return std::string(MOSA_BINARY_DIR) + "/mosa-doc"; }

// Pixels of a colour in the strip's columns from t0 to t1 seconds of a
// group of length seconds, over the rows from firstRow to the bottom.
int Count(const Image& shot, uint32_t rgb, double length, double t0, double t1,
          int firstRow = 0) {
  const auto column = [&](double t) {
    return Px(kStripLeft + static_cast<float>(t / length) * (kStripRight - kStripLeft));
  };
  int count = 0;
  for (int x = column(t0); x < column(t1); ++x)
    for (int y = Py(kStripTop + firstRow * kRowHeight) + 1; y < Py(kStripBottom); ++y)
      if (RgbAt(shot, x, y) == rgb) ++count;
  return count;
}

// "main" of 20 s with a music effect from 4 s to 16 s on the top row.
std::string ToneDemoText() {
  return R"({
  "name": "tone",
  "groups": [{"name": "main", "length": 20.0, "effects": [{
    "class": "Mosa::CEffectBass", "name": "music", "start": 4.0, "end": 16.0, "layer": 0,
    "parameters": {"string": [{"name": "FileName", "value": "tone.wav"}]}}]}],
  "operators": [], "meshes": [], "textures": [], "curves": []
})";
}

class MusicStripWindowTest : public XWindowTest {};

TEST_F(MusicStripWindowTest, TheToneShowsBehindTheRowsFromTheEffectsStartToItsEnd) {
  if (!std::filesystem::exists(MosaDocProgram())) GTEST_SKIP() << "no mosa-doc built";
  if (!HaveProgram("sox")) GTEST_SKIP() << "sox is missing";

  // A tone in the band the beat is read from, at half of full scale, for a
  // second, then a second of silence; the music loops every 2 s.
  TempFolder work;
  ASSERT_TRUE(MakeSynth(work.File("tone.wav"), 1.0,
                        {"sine", "17226.5625", "vol", "0.5", "pad", "0", "1"}));
  std::ofstream(work.File("tone.json")) << ToneDemoText();
  const ChildOutcome made =
      RunChild({MosaDocProgram(), "to-binary", work.File("tone.json"), work.File("demo.dem")});
  ASSERT_EQ(made.exitCode, 0) << made.err;

  EditorSession editor(display->Display(), screen.get(), work.Path());
  ASSERT_TRUE(editor.Started());
  ASSERT_TRUE(editor.WaitForEditor()) << editor.Program().ErrSoFar();
  const Image shot =
      editor.WaitFor([](const Image& s) { return Count(s, kWaveform, 20.0, 4.1, 4.9) > 0; });
  KeepShot(shot, kOut, "tone");
  ASSERT_FALSE(shot.argb.empty()) << "the waveform never showed";

  // Sounding seconds fill their columns from row 2 to row 5 (half of full
  // scale about the middle); resting seconds show the middle line only.
  for (double t : {4.0, 6.0, 8.0, 14.0}) {
    EXPECT_GT(Count(shot, kWaveform, 20.0, t + 0.1, t + 0.9, 4), 200) << t;
    EXPECT_LT(Count(shot, kWaveform, 20.0, t + 1.1, t + 1.9, 4), 40) << t;
  }
  // Nothing before the effect's start or after its end.
  EXPECT_EQ(Count(shot, kWaveform, 20.0, 0.0, 3.95), 0);
  EXPECT_EQ(Count(shot, kWaveform, 20.0, 16.05, 20.0), 0);
  EXPECT_EQ(Count(shot, kBeat, 20.0, 0.0, 3.95), 0);
  EXPECT_EQ(Count(shot, kBeat, 20.0, 16.05, 20.0), 0);
  // The beat trace rises while the tone sounds and falls in the rests.
  EXPECT_GT(Count(shot, kBeat, 20.0, 4.0, 16.0, 4), 50);
  // The music effect's box on the top row stays whole over the strip.
  EXPECT_EQ(RgbAt(shot, Px(0.5f), Py(kStripTop + 0.5f * kRowHeight)), kEffectBoxFace);

  const ChildOutcome outcome = editor.Exit();
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

TEST_F(MusicStripWindowTest, TheSampleShowsItsMusicInMain) {
  const std::string sample = std::string(MOSA_BINARY_DIR) + "/sample";
  if (!std::filesystem::exists(sample + "/demo.dem") ||
      !std::filesystem::exists(sample + "/Moon Pulse.mp3"))
    GTEST_SKIP() << "no sample made";

  EditorSession editor(display->Display(), screen.get(), sample);
  ASSERT_TRUE(editor.Started());
  ASSERT_TRUE(editor.WaitForEditor()) << editor.Program().ErrSoFar();
  // The sample's music runs the whole of "main" (30.72 s); rows 4 to 7
  // hold no boxes.
  const Image shot = editor.WaitFor([](const Image& s) {
    return Count(s, kWaveform, 30.72, 0.0, 30.72, 4) > 0 && Count(s, kBeat, 30.72, 0.0, 30.72, 4) > 0;
  });
  KeepShot(shot, kOut, "sample");
  ASSERT_FALSE(shot.argb.empty()) << "the music never showed";
  // The beat pulses: 64 beats of 0.48 s, each with a rise and a fall.
  EXPECT_GT(Count(shot, kBeat, 30.72, 0.0, 30.72, 4), 200);

  // Zoomed in eight times (the middle 5 s shown), the music follows the
  // axis: still drawn across the rows that hold no boxes.
  for (int k = 0; k < 8; ++k) editor.Click(kZoomIn);
  const Image zoomed = editor.Settle();
  KeepShot(zoomed, kOut, "sample_zoomed");
  ASSERT_FALSE(zoomed.argb.empty());
  EXPECT_GT(DifferingShare(shot, zoomed, Area(kStripLeft, kStripRight, kStripTop, kStripBottom)),
            0.1);
  EXPECT_GT(Count(zoomed, kWaveform, 30.72, 0.0, 30.72, 4), 1000);
  EXPECT_GT(Count(zoomed, kBeat, 30.72, 0.0, 30.72, 4), 100);

  const ChildOutcome outcome = editor.Exit();
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

}  // namespace
}  // namespace Mosa::Testing
