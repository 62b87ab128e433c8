// The editor's preview on the recording timer: "Play" runs the demo time
// (what curves and operators read) with the preview, the timeline's cursor
// follows it, a ruler click seeks it playing or paused, and the music plays
// only while the preview does.
#include <gtest/gtest.h>

#include <memory>

#include "base/demo_player.h"
#include "demo/curve.h"
#include "editor/group_editor.h"
#include "editor/group_editor_panel.h"
#include "effects/effect_bass.h"
#include "patterns/object_registry.h"
#include "platform/audio.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"
#include "tests/editor/editor_shell_fixture.h"
#include "tests/support/test_music.h"

namespace Mosa::Testing {
namespace {

class PreviewTest : public EditorShellFixture {
 protected:
  PreviewTest() {
    framework.Frame(0.0);  // the first frame: no demo.dem here
    app->messageBoxes.Clear();
  }
  // One frame at the wall clock's milliseconds.
  void Frame(uint32_t milliseconds) {
    services.timer.Set(milliseconds);
    framework.Frame(0.0);
  }
  double CursorTime() const { return app->groupEditor->panel->cursorTime; }
  // A click in the ruler band above the strip, at time t of the 60 s group.
  void ClickRuler(double t) {
    const CGroupEditorPanel& panel = *app->groupEditor->panel;
    const float x = panel.left + static_cast<float>(t / 60.0) * (panel.right - panel.left);
    ClickAt(x, app->groupEditor->top + 0.02f);
  }
};

TEST_F(PreviewTest, PlayRunsTheDemoTimeTheCursorAndCurvesWithThePreview) {
  CCurve* curve = CreateCurve("Path");
  ASSERT_NE(curve, nullptr);
  curve->keys = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};  // x from -1 to 1 over 0..30 s
  Orka::Patterns::RegisterObject("Path", curve);
  const auto curveX = [&] {
    return Orka::Patterns::EvaluateReference<float>("Path", "x");
  };

  Frame(1000);
  Frame(2000);
  EXPECT_EQ(GetDemoTime(), 0.0) << "paused at the start";

  Click(app->playButton);
  ASSERT_EQ(app->playButton->text, "Pause");
  Frame(2500);
  Frame(5000);
  EXPECT_DOUBLE_EQ(GetDemoTime(), 3.0);
  EXPECT_DOUBLE_EQ(app->GetPreviewTime(), 3.0);
  EXPECT_DOUBLE_EQ(CursorTime(), 3.0);
  EXPECT_FLOAT_EQ(curveX(), curve->Evaluate(3.0).x);
  EXPECT_FLOAT_EQ(curveX(), -0.8f);

  // A ruler click while playing: playing on from there.
  // (The click lands on a whole pixel: within a tenth of a second.)
  ClickRuler(30.0);
  const double seeked = CursorTime();
  EXPECT_NEAR(seeked, 30.0, 0.1);
  Frame(6000);
  EXPECT_DOUBLE_EQ(GetDemoTime(), seeked + 1.0);

  Click(app->playButton);
  ASSERT_EQ(app->playButton->text, "Play");
  const double paused = GetDemoTime();
  Frame(9000);
  Frame(20000);
  EXPECT_DOUBLE_EQ(GetDemoTime(), paused);
  EXPECT_DOUBLE_EQ(CursorTime(), paused);

  // A ruler click while paused, then on from there.
  ClickRuler(15.0);
  Frame(21000);
  const double seekedPaused = GetDemoTime();
  EXPECT_NEAR(seekedPaused, 15.0, 0.1);
  EXPECT_DOUBLE_EQ(CursorTime(), seekedPaused);
  EXPECT_FLOAT_EQ(curveX(), curve->Evaluate(seekedPaused).x);
  Click(app->playButton);
  Frame(21500);
  Frame(22000);
  EXPECT_DOUBLE_EQ(GetDemoTime(), seekedPaused + 1.0);
}

// The null output with a clock the test moves, under a mixer.
class PreviewMusicTest : public PreviewTest {
 protected:
  void SetUp() override {
    if (!HaveProgram("sox")) GTEST_SKIP() << "sox is not installed";
    music_ = folder.Path() + "/long.wav";
    ASSERT_TRUE(MakeSynth(music_, 20.0, {"sine", "440", "vol", "0.1"}, 44100, 2, true));
    CEffectBass::ResetSharedState();
    auto output = std::make_unique<Orka::Platform::NullAudioOutput>();
    output_ = output.get();
    mixer_ = std::make_unique<Orka::Platform::AudioMixer>(std::move(output));
    Orka::Platform::SetAudio(mixer_.get());
  }
  void TearDown() override {
    app.reset();
    Orka::Platform::SetAudio(nullptr);
    mixer_.reset();
    CEffectBass::ResetSharedState();
  }

  // A frame milliseconds on, with the output playing that long meanwhile.
  void PlayFor(uint32_t milliseconds) {
    now_ += milliseconds;
    output_->Advance(milliseconds * 0.001);
    Frame(now_);
  }
  double MusicSeconds() {
    const auto stream = CEffectBass::GetSharedState().started;
    return mixer_->ChannelBytes2Seconds(stream, mixer_->ChannelGetPosition(stream));
  }

  std::string music_;
  uint32_t now_ = 1000;
  Orka::Platform::NullAudioOutput* output_ = nullptr;
  std::unique_ptr<Orka::Platform::AudioMixer> mixer_;
};

TEST_F(PreviewMusicTest, TheMusicPlaysOnlyWhileThePreviewPlays) {
  IEffect* music = app->AddEffect("Mosa::CEffectBass", "music", "main", 0.0, 60.0, 0);
  ASSERT_NE(music, nullptr);
  music->Orka::Patterns::CParametrizableAgregation<std::string>::SetValue("FileName", music_);

  // Paused: the stream is started and placed, but stands still.
  for (int i = 0; i < 4; ++i) PlayFor(500);
  ASSERT_NE(CEffectBass::GetSharedState().started, 0u);
  EXPECT_EQ(MusicSeconds(), 0.0);

  Click(app->playButton);
  for (int i = 0; i < 4; ++i) PlayFor(500);
  EXPECT_NEAR(MusicSeconds(), 2.0, 0.05) << "in step with the preview";
  EXPECT_NEAR(GetDemoTime(), 2.0, 0.001);

  Click(app->playButton);  // "Pause"
  PlayFor(500);
  const double stopped = MusicSeconds();
  for (int i = 0; i < 4; ++i) PlayFor(500);
  EXPECT_EQ(MusicSeconds(), stopped) << "the music stops with the preview";

  // A seek while paused moves the music, which then plays on from there.
  ClickRuler(10.0);
  PlayFor(500);
  const double seeked = GetDemoTime();
  EXPECT_NEAR(seeked, 10.0, 0.1);
  EXPECT_NEAR(MusicSeconds(), seeked, 0.001);
  Click(app->playButton);
  for (int i = 0; i < 2; ++i) PlayFor(500);
  EXPECT_NEAR(MusicSeconds(), seeked + 1.0, 0.05);
}

}  // namespace
}  // namespace Mosa::Testing
