// The playback keys and options on the recording timer and a null audio
// output whose clock moves with it: in the player, Space pauses (the demo
// time stands while the timer runs) and resumes without a jump, the arrows
// seek by one or ten seconds within the demo, Home goes to the start, and
// the music follows each; --loop starts "main" again, --start begins
// later. In the editor the keys drive the preview, unless a text box has
// the focus, and the options place and repeat it. F1 shows the overlay in both. A loaded or new demo's music
// plays and follows the preview.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/demo_player.h"
#include "editor/group_editor.h"
#include "editor/group_editor_panel.h"
#include "effects/effect_bass.h"
#include "platform/audio.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"
#include "tests/editor/editor_shell_fixture.h"
#include "tests/support/test_music.h"

namespace Mosa::Testing {
namespace {

namespace Platform = Orka::Platform;
namespace VK = Orka::Platform::VK;
using Kind = Platform::WindowMessage::Kind;

constexpr double kMainLength = 20.0;

// A demo whose "main" lasts length seconds and plays musicFile from 0 on.
bool SaveMusicDemo(const std::string& path, double length, const std::string& musicFile) {
  CDemo demo;
  CGroup& main = *demo.FindGroup("main");
  main.length = length;
  auto* music = new CEffectBass;
  music->name = "music";
  music->start = 0.0;
  music->end = length;
  music->Orka::Patterns::CParametrizableAgregation<std::string>::SetValue("FileName", musicFile);
  main.effects.emplace_back(music);
  return SaveDemo(path, demo);
}

// The application with a mixer over a null output whose clock the test
// moves together with the timer, and a long sine to play.
class PlaybackFixture : public EditorShellFixture {
 protected:
  explicit PlaybackFixture(bool editing) : EditorShellFixture(editing) {}

  void SetUp() override {
    if (!HaveProgram("sox")) GTEST_SKIP() << "sox is not installed";
    music_ = folder.Path() + "/long.wav";
    ASSERT_TRUE(MakeSynth(music_, 40.0, {"sine", "440", "vol", "0.1"}, 44100, 2, true));
    CEffectBass::ResetSharedState();
    auto output = std::make_unique<Platform::NullAudioOutput>();
    output_ = output.get();
    mixer_ = std::make_unique<Platform::AudioMixer>(std::move(output));
    Platform::SetAudio(mixer_.get());
  }
  void TearDown() override {
    app.reset();
    Platform::SetAudio(nullptr);
    mixer_.reset();
    CEffectBass::ResetSharedState();
  }

  // The load frame, at the timer's current reading.
  void FirstFrame() {
    services.timer.Set(now_);
    framework.Frame(0.0);
    app->messageBoxes.Clear();
  }
  // A frame milliseconds on, with the output playing that long meanwhile.
  void PlayFor(uint32_t milliseconds) {
    now_ += milliseconds;
    services.timer.Set(now_);
    output_->Advance(milliseconds * 0.001);
    framework.Frame(0.0);
  }
  // Presses: "Space", "Left", "Right", "Home", "F1", each with "Shift+",
  // or held long enough to repeat its press twice (" held").
  void Press(const std::string& name) {
    const bool shift = name.starts_with("Shift+");
    const bool held = name.ends_with(" held");
    std::string key = shift ? name.substr(6) : name;
    if (held) key.resize(key.size() - 5);
    const int32_t code = key == "Space"  ? VK::kSpace
                         : key == "Left" ? VK::kLeft
                         : key == "Right" ? VK::kRight
                         : key == "Home" ? VK::kHome
                                          : VK::kF1;
    if (shift) framework.Send(Kind::kKeyDown, VK::kShift);
    for (int repeat = 0; repeat < (held ? 2 : 0); ++repeat) framework.Send(Kind::kKeyDown, code);
    Key(code);
    if (shift) framework.Send(Kind::kKeyUp, VK::kShift);
  }
  // Where the started stream plays, seconds; -1 for none.
  double MusicSeconds() {
    const auto stream = CEffectBass::GetSharedState().started;
    const int64_t bytes = mixer_->ChannelGetPosition(stream);
    return bytes < 0 ? -1.0 : mixer_->ChannelBytes2Seconds(stream, bytes);
  }
  int Desyncs() const {
    return CountOccurrences(services.debugOutput.DebugText(), "BASS DESYNC!");
  }
  // The texts drawn by the last frame, in order.
  std::vector<std::string> DrawnTexts() {
    std::vector<std::string> texts;
    for (const auto& call : Device().Calls())
      if (call.kind == Platform::CallKind::kFontDrawText) texts.push_back(call.text);
    return texts;
  }

  std::string music_;
  uint32_t now_ = 1000;
  Platform::NullAudioOutput* output_ = nullptr;
  std::unique_ptr<Platform::AudioMixer> mixer_;
};

class PlayerTest : public PlaybackFixture {
 protected:
  PlayerTest() : PlaybackFixture(false) {}
  void SetUp() override {
    PlaybackFixture::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(SaveMusicDemo(folder.Path() + "/demo.dem", kMainLength, music_));
  }
  // The load frame and the two frames that start the music: the demo plays
  // at 1 s afterwards.
  void StartPlaying() {
    FirstFrame();
    PlayFor(0);
    PlayFor(500);
    PlayFor(500);
    ASSERT_NE(CEffectBass::GetSharedState().started, 0u) << "the music plays";
  }
};

TEST_F(PlayerTest, KeysPauseResumeAndSeekTheDemoAndTheMusicFollows) {
  struct Step {
    const char* what;
    std::vector<std::string> keys;  // pressed before the frame
    uint32_t milliseconds;          // the timer moves on by this much
    double time;                    // the demo time of the frame
    bool paused;
  };
  const Step steps[] = {
      {"Space pauses", {"Space"}, 500, 1.0, true},
      {"the timer runs on, the demo time stands", {}, 2000, 1.0, true},
      {"Space resumes where it stood", {"Space"}, 250, 1.25, false},
      {"and plays on", {}, 250, 1.5, false},
      {"a held Space pauses once", {"Space held"}, 500, 1.5, true},
      {"and resumes once", {"Space held"}, 0, 1.5, false},
      {"Right: a second on", {"Right"}, 0, 2.5, false},
      {"Shift+Right: ten seconds on", {"Shift+Right"}, 0, 12.5, false},
      {"Left: a second back", {"Left"}, 0, 11.5, false},
      {"Shift+Left: ten seconds back", {"Shift+Left"}, 0, 1.5, false},
      {"Shift let go: a second again", {"Left"}, 100, 0.6, false},
      {"a held Right seeks on with every repeat", {"Right held"}, 0, 3.6, false},
      {"a held Left likewise", {"Left held"}, 0, 0.6, false},
      {"Left stops at 0", {"Left"}, 0, 0.0, false},
      {"Home: the start", {"Right", "Right", "Right", "Home"}, 100, 0.1, false},
      {"Right stops at the end", {"Shift+Right", "Shift+Right"}, 0, kMainLength, false},
      {"paused at the end, the demo does not end", {"Space"}, 1000, kMainLength, true},
      {"seeks while paused", {"Shift+Left"}, 1000, kMainLength - 10.0, true},
      {"Home while paused", {"Home"}, 1000, 0.0, true},
      {"plays on from there", {"Right", "Space"}, 500, 1.5, false},
  };
  StartPlaying();
  ASSERT_DOUBLE_EQ(GetDemoTime(), 1.0);
  const int desyncsAtStart = Desyncs();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    for (const std::string& key : step.keys) Press(key);
    PlayFor(step.milliseconds);
    EXPECT_NEAR(GetDemoTime(), step.time, 1e-9);
    EXPECT_EQ(app->IsPlayerPaused(), step.paused);
    EXPECT_NEAR(MusicSeconds(), step.time, 0.02) << "the music stands where the demo is";
    EXPECT_TRUE(services.processExit.codes.empty()) << "the player plays on";
  }
  EXPECT_EQ(Desyncs(), desyncsAtStart) << "every seek moved the music with the demo";
  // Played on past the end, the demo ends.
  PlayFor(20000);
  EXPECT_THAT(services.processExit.codes, ::testing::ElementsAre(0));
}

// (Without --loop the player ends there: see the test above.)
TEST_F(PlayerTest, ALoopingDemoStartsAgainAtTheEndOfMainWithTheMusic) {
  app->LoopDemo();
  StartPlaying();
  PlayFor(static_cast<uint32_t>((kMainLength - 1.0) * 1000));
  EXPECT_DOUBLE_EQ(GetDemoTime(), kMainLength) << "the last frame of main";
  PlayFor(500);
  EXPECT_TRUE(services.processExit.codes.empty()) << "a looping demo never ends";
  EXPECT_DOUBLE_EQ(GetDemoTime(), 0.0) << "main starts again at 0";
  EXPECT_NEAR(MusicSeconds(), 0.0, 0.02);
  PlayFor(500);
  EXPECT_DOUBLE_EQ(GetDemoTime(), 0.5);
  EXPECT_NEAR(MusicSeconds(), 0.5, 0.02);
  // And again at the next end.
  PlayFor(static_cast<uint32_t>(kMainLength * 1000));
  EXPECT_DOUBLE_EQ(GetDemoTime(), 0.0);
  EXPECT_TRUE(services.processExit.codes.empty());
}

TEST_F(PlayerTest, StartBeginsThereWithTheMusic) {
  app->StartAt(5.0);
  FirstFrame();
  PlayFor(0);
  EXPECT_DOUBLE_EQ(GetDemoTime(), 5.0);
  PlayFor(500);
  PlayFor(500);
  EXPECT_DOUBLE_EQ(GetDemoTime(), 6.0);
  EXPECT_NEAR(MusicSeconds(), 6.0, 0.02);
  EXPECT_TRUE(services.processExit.codes.empty());
  EXPECT_EQ(Desyncs(), 0) << "the music starts where the demo does, which is no drift";
}

// At a fixed step (offline output) the music starts where the frames are,
// without a drift check to place it.
TEST_F(PlayerTest, AtAFixedStepStartBeginsThereWithTheMusicInStep) {
  mixer_->SetFixedStep(true);
  services.timer.fixedStep = true;
  app->StartAt(5.0);
  FirstFrame();
  for (int frame = 0; frame < 4; ++frame) {
    PlayFor(frame == 0 ? 0 : 100);
    EXPECT_NEAR(GetDemoTime(), 5.0 + 0.1 * frame, 1e-9) << frame;
    if (frame > 0) {
      EXPECT_NEAR(MusicSeconds(), GetDemoTime(), 0.001) << frame;
    }
  }
  EXPECT_EQ(Desyncs(), 0);
}

TEST_F(PlayerTest, AStartPastTheEndOfMainIsRefused) {
  app->StartAt(kMainLength + 0.5);
  FirstFrame();
  EXPECT_THAT(services.processExit.codes, ::testing::ElementsAre(1));
  EXPECT_THAT(services.debugOutput.DebugText(),
              ::testing::HasSubstr("ERROR: cannot start demo.dem at 20.5 s: its group \"main\" "
                                   "ends at 20 s\n"));
}

// F1 shows the overlay over the frame (the last text drawn) and hides it
// again, in the player and in the editor.
class OverlayTest : public PlaybackFixture, public ::testing::WithParamInterface<bool> {
 protected:
  OverlayTest() : PlaybackFixture(GetParam()) {}
};

TEST_P(OverlayTest, F1ShowsDemoTimeFrameRateAndFrameTime) {
  FirstFrame();
  for (int i = 0; i < 4; ++i) PlayFor(20);
  EXPECT_THAT(DrawnTexts(), ::testing::Not(::testing::Contains(::testing::HasSubstr("fps"))));

  Press("F1");
  Device().ClearLog();
  PlayFor(20);
  const bool editing = GetParam();
  // The editor's preview stands paused at 0; the player is at 0.08 s.
  const std::string time = editing ? "0.00 s  paused" : "0.08 s";
  std::vector<std::string> texts = DrawnTexts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], time);
  EXPECT_EQ(texts.back(), "50.0 fps  20.0 ms");

  Press("Space");
  Device().ClearLog();
  PlayFor(40);
  texts = DrawnTexts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], editing ? "0.04 s" : "0.08 s  paused");
  // The mean of the last frames: four of 20 ms and one of 40 ms.
  EXPECT_EQ(texts.back(), "41.7 fps  24.0 ms");

  Press("F1");
  Device().ClearLog();
  PlayFor(20);
  EXPECT_THAT(DrawnTexts(), ::testing::Not(::testing::Contains(::testing::HasSubstr("fps"))));
}

INSTANTIATE_TEST_SUITE_P(PlayerAndEditor, OverlayTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Editor" : "Player"; });

class EditorPlaybackTest : public PlaybackFixture {
 protected:
  EditorPlaybackTest() : PlaybackFixture(true) {}
  double PreviewTime() const { return app->GetPreviewTime(); }
  bool PreviewPlays() const { return app->groupEditor->IsPlaying(); }
};

TEST_F(EditorPlaybackTest, KeysDriveThePreviewUnlessATextBoxHasTheFocus) {
  FirstFrame();
  PlayFor(100);
  // Nothing focused: Space plays and pauses as the button does.
  Press("Space");
  EXPECT_TRUE(PreviewPlays());
  EXPECT_EQ(app->playButton->text, "Pause");
  PlayFor(500);
  EXPECT_DOUBLE_EQ(PreviewTime(), 0.5);
  Press("Space");
  EXPECT_FALSE(PreviewPlays());
  EXPECT_EQ(app->playButton->text, "Play");

  struct Step {
    const char* key;
    double time;
  };
  const Step steps[] = {{"Right", 1.5},  {"Shift+Right", 11.5}, {"Left", 10.5},
                        {"Shift+Left", 0.5}, {"Left", 0.0},     {"Shift+Right", 10.0},
                        {"Home", 0.0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    Press(step.key);
    PlayFor(100);
    EXPECT_DOUBLE_EQ(PreviewTime(), step.time);
    EXPECT_DOUBLE_EQ(app->groupEditor->panel->cursorTime, step.time) << "the cursor follows";
    EXPECT_DOUBLE_EQ(GetDemoTime(), step.time);
  }
  // The shown group ("main", 60 s) bounds the seek.
  for (int i = 0; i < 7; ++i) Press("Shift+Right");
  PlayFor(100);
  EXPECT_DOUBLE_EQ(PreviewTime(), 60.0);

  // A text box with the focus types a space (the key, then its character,
  // as the framework delivers them); the preview neither plays nor moves.
  Retype(app->effectNameBox, "a");
  Press("Space");
  Type(" ");
  Type("b");
  Press("Home");
  Press("Left");
  PlayFor(500);
  EXPECT_EQ(app->effectNameBox->text, "a b");
  EXPECT_FALSE(PreviewPlays());
  EXPECT_EQ(app->playButton->text, "Play");
  EXPECT_DOUBLE_EQ(PreviewTime(), 60.0);

  // Focus elsewhere (a list): the keys drive the preview again.
  ClickRow(app->effectClassList, 0);
  Press("Space");
  EXPECT_TRUE(PreviewPlays());
}

// In the editor --start places the preview (paused) and --loop plays the
// shown group over and over.
TEST_F(EditorPlaybackTest, StartPlacesThePreviewAndLoopRepeatsTheShownGroup) {
  app->StartAt(12.5);
  app->LoopDemo();
  FirstFrame();
  PlayFor(100);
  EXPECT_DOUBLE_EQ(PreviewTime(), 12.5);
  EXPECT_DOUBLE_EQ(app->groupEditor->panel->cursorTime, 12.5);
  EXPECT_FALSE(PreviewPlays());

  Press("Space");
  PlayFor(60000 - 12500);
  EXPECT_DOUBLE_EQ(PreviewTime(), 60.0) << "the end of \"main\"";
  PlayFor(500);
  EXPECT_DOUBLE_EQ(PreviewTime(), 0.0) << "and again from the start";
  EXPECT_TRUE(PreviewPlays());
  PlayFor(500);
  EXPECT_DOUBLE_EQ(GetDemoTime(), 0.5);
}

// The music of a demo loaded, or made new, after another demo's music
// played: it gets a stream of its own, which follows the preview; the
// replaced demo's stream is gone.
TEST_F(EditorPlaybackTest, TheMusicOfALoadedOrNewDemoPlaysAndFollowsThePreview) {
  const std::string other = folder.Path() + "/other.wav";
  ASSERT_TRUE(MakeSynth(other, 40.0, {"sine", "220", "vol", "0.1"}, 44100, 2, true));
  ASSERT_TRUE(SaveMusicDemo(folder.Path() + "/other.dem", 30.0, other));

  FirstFrame();
  IEffect* first = app->AddEffect("Mosa::CEffectBass", "tune", "main", 0.0, 60.0, 0);
  ASSERT_NE(first, nullptr);
  first->Orka::Patterns::CParametrizableAgregation<std::string>::SetValue("FileName", music_);
  Press("Space");
  for (int i = 0; i < 4; ++i) PlayFor(500);
  const auto firstStream = CEffectBass::GetSharedState().started;
  ASSERT_NE(firstStream, 0u);

  struct Case {
    const char* what;
    std::function<void()> replace;
  };
  const Case cases[] = {
      {"Load Demo", [&] { app->LoadDemo("other.dem"); }},
      {"New Demo",
       [&] {
         app->NewDemo();
         // The replaced demo's effect leaves its name free.
         IEffect* made = app->AddEffect("Mosa::CEffectBass", "tune", "main", 0.0, 60.0, 0);
         ASSERT_NE(made, nullptr);
         made->Orka::Patterns::CParametrizableAgregation<std::string>::SetValue("FileName",
                                                                               music_);
       }},
  };
  auto replacedStream = firstStream;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services.debugOutput.debug.clear();
    c.replace();
    EXPECT_THAT(services.debugOutput.DebugText(),
                ::testing::Not(::testing::HasSubstr("Can't initialize device")));
    auto* music = dynamic_cast<CEffectBass*>(app->demo->FindGroup("main")->effects.at(0).get());
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(mixer_->ChannelGetPosition(replacedStream), -1) << "the old stream is gone";

    // It opens its file and starts with the preview's next frames, and
    // follows the preview, playing, seeking and paused.
    for (int i = 0; i < 3; ++i) PlayFor(500);
    ASSERT_NE(music->GetStream(), 0u) << "the new demo's music has a stream";
    EXPECT_EQ(CEffectBass::GetSharedState().started, music->GetStream());
    EXPECT_NEAR(MusicSeconds(), PreviewTime(), 0.02);
    Press("Shift+Right");
    PlayFor(500);
    EXPECT_NEAR(MusicSeconds(), PreviewTime(), 0.02);
    Press("Space");
    PlayFor(500);
    const double paused = MusicSeconds();
    EXPECT_NEAR(paused, PreviewTime(), 0.02);
    PlayFor(1000);
    EXPECT_EQ(MusicSeconds(), paused) << "held with the preview";
    Press("Space");
    PlayFor(500);
    EXPECT_NEAR(MusicSeconds(), PreviewTime(), 0.02);
    replacedStream = music->GetStream();
  }
}

}  // namespace
}  // namespace Mosa::Testing
