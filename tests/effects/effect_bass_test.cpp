// The music effect: its parameters, the start of the stream, keeping the
// music in step with the clock, the beat value, seeking, and what happens
// without a stream. Most cases play real music (made with sox) through the
// mixer over a null output whose clock the test moves; the exact beat
// arithmetic runs against a scripted audio system that hands out chosen
// spectra.
//
// [SECTION] Real music through the mixer
// [SECTION] Offline rendering with music
// [SECTION] The program playing a demo with music
// [SECTION] The beat arithmetic on chosen spectra
// [SECTION] The drift check around the loop's seam
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo.h"
#include "demo/demo_document.h"
#include "effects/effect_bass.h"
#include "platform/audio.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/offline_audio.h"
#include "platform/file_watch.h"
#include "platform/files/recording_file_watch.h"
#include "platform/output/video_probe.h"
#include "platform/services/recording_services.h"
#include "platform/window/sdl_framework.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/test_music.h"

namespace Mosa {
namespace {

namespace Platform = Orka::Platform;
using Platform::kAudioFrequency;

constexpr const char* kDesync = "BASS DESYNC!\n";
constexpr uint32_t kLatencyMs = 40;
// The centre of the band the effect reads.
constexpr const char* kBeatHertz = "17226.5625";

// The null output with a latency, as a sound card would report.
class LatentNullOutput : public Platform::NullAudioOutput {
 public:
  uint32_t LatencyMs() const override { return kLatencyMs; }
};

float Accumulator() { return CEffectBass::GetSharedState().beat.accumulator; }

template <class T>
Orka::Patterns::CParametrizableAgregation<T>& Set(CEffectBass& effect) {
  return effect;
}

float V1(CEffectBass& effect) { return Set<float>(effect).GetValue("v1"); }

void SetFileName(CEffectBass& effect, const std::string& file) {
  Set<std::string>(effect).SetValue("FileName", file);
}

//-----------------------------------------------------------------------------
// [SECTION] Real music through the mixer
//-----------------------------------------------------------------------------

class MusicEffectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    using Mosa::Testing::MakeSynth;
    if (!Mosa::Testing::HaveProgram("sox")) return;
    folder_ = new Mosa::Testing::TempFolder();
    made_ = MakeSynth(File("beat.wav"), 2.0, {"sine", kBeatHertz}) &&
            MakeSynth(File("beat_then_silence.wav"), 1.0,
                      {"sine", kBeatHertz, "pad", "0", "1"}) &&
            MakeSynth(File("long.wav"), 40.0, {"sine", "440", "vol", "0"}, 44100, 1, true);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    if (!made_) GTEST_SKIP() << "sox is missing or could not make the test music";
    CEffectBass::ResetSharedState();
    auto output = std::make_unique<LatentNullOutput>();
    output_ = output.get();
    mixer_ = std::make_unique<Platform::AudioMixer>(std::move(output));
    Platform::SetAudio(mixer_.get());
  }
  void TearDown() override {
    effects_.clear();
    Platform::SetAudio(nullptr);
    mixer_.reset();
    CEffectBass::ResetSharedState();
  }

  static std::string File(const std::string& name) { return folder_->File(name); }

  // A music effect on that file, initialised.
  CEffectBass& MakeEffect(const std::string& file) {
    effects_.push_back(std::make_unique<CEffectBass>());
    CEffectBass& effect = *effects_.back();
    SetFileName(effect, file);
    effect.Init();
    return effect;
  }

  // The first two frames: the first is ignored, the second starts the
  // stream at its beginning; both at local time 0.
  void StartPlaying(CEffectBass& effect) {
    effect.Render(0.0);
    effect.Render(0.0);
  }

  // One frame in step: render at the clock's time, then let the output
  // consume one frame step (as the offline renderer does).
  void Frame(CEffectBass& effect, double localTime, double step) {
    effect.Render(localTime);
    output_->Advance(step);
  }

  int64_t PositionFrames(const CEffectBass& effect) {
    return mixer_->ChannelGetPosition(effect.GetStream()) / int64_t{Platform::kAudioBytesPerFrame};
  }
  int Desyncs() const {
    return static_cast<int>(
        std::count(services_.debugOutput.debug.begin(), services_.debugOutput.debug.end(), kDesync));
  }

  static inline Mosa::Testing::TempFolder* folder_ = nullptr;
  static inline bool made_ = false;
  Platform::ScopedRecordingServices services_;
  LatentNullOutput* output_ = nullptr;
  std::unique_ptr<Platform::AudioMixer> mixer_;
  std::vector<std::unique_ptr<CEffectBass>> effects_;
};

TEST(MusicEffectParametersTest, NamesOrderAndDefaults) {
  CEffectBass effect;
  EXPECT_EQ(effect.GetClassName(), "Mosa::CEffectBass");
  const auto& strings = Set<std::string>(effect).variables;
  ASSERT_EQ(strings.size(), 1u);
  EXPECT_EQ(strings[0].GetName(), "FileName");
  EXPECT_EQ(strings[0].GetValue(), "Moon Pulse.mp3");

  const auto& floats = Set<float>(effect).variables;
  const std::vector<std::pair<std::string, float>> expected = {
      {"v1", 1.0f}, {"v2", 0.0f}, {"v3", 0.0f}, {"v4", 0.0f},
      {"c1", 0.0f}, {"c2", 0.0f}, {"c3", 0.0f}, {"c4", 0.0f}};
  ASSERT_EQ(floats.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(floats[i].GetName(), expected[i].first) << i;
    EXPECT_EQ(floats[i].GetValue(), expected[i].second) << i;
  }
  EXPECT_TRUE(Set<int>(effect).variables.empty());
  EXPECT_TRUE(Set<bool>(effect).variables.empty());
}

TEST_F(MusicEffectTest, FirstFrameDoesNothingAndTheSecondStartsFromTheBeginning) {
  CEffectBass& effect = MakeEffect(File("beat.wav"));
  ASSERT_NE(effect.GetStream(), 0u);
  EXPECT_EQ(CEffectBass::GetSharedState().info.latency, kLatencyMs);
  // Somewhere else in the file, as after an early seek.
  ASSERT_TRUE(mixer_->ChannelSetPosition(effect.GetStream(), 22050 * 8));

  Frame(effect, 0.0, 0.05);
  EXPECT_EQ(V1(effect), 1.0f) << "the first frame leaves v1 alone";
  EXPECT_EQ(CEffectBass::GetSharedState().playState, 1);
  EXPECT_EQ(PositionFrames(effect), 22050) << "not playing yet";

  effect.Render(0.02);
  EXPECT_EQ(CEffectBass::GetSharedState().playState, 2);
  EXPECT_EQ(PositionFrames(effect), 0) << "started from the beginning";
  EXPECT_EQ(V1(effect), 0.0f) << "nothing played yet: no beat, the zero accumulator decays";
  output_->Advance(0.02);
  EXPECT_EQ(PositionFrames(effect), 882);

  effect.Render(0.04);
  EXPECT_FLOAT_EQ(V1(effect), 0.8f) << "the beat band now sounds";
  EXPECT_EQ(Desyncs(), 0);
}

struct DriftCase {
  const char* name;
  double played;     // seconds the stream played before the frame
  double localTime;  // the clock's time on that frame
  bool moved;
};

class MusicEffectDriftTest : public MusicEffectTest,
                             public ::testing::WithParamInterface<DriftCase> {};

TEST_P(MusicEffectDriftTest, MusicFurtherThanATenthFromTheClockIsMoved) {
  const DriftCase& c = GetParam();
  CEffectBass& effect = MakeEffect(File("long.wav"));
  effect.Render(0.0);  // the first frame
  if (c.played > 0.0) {
    effect.Render(0.0);  // starts at 0, in step
    output_->Advance(c.played);
  }
  effect.Render(c.localTime);

  if (c.moved) {
    EXPECT_EQ(Desyncs(), 1);
    EXPECT_EQ(services_.debugOutput.debug.back(), kDesync);
    // Placed at the clock's time less the output's latency.
    EXPECT_NEAR(PositionFrames(effect), (c.localTime - kLatencyMs * 0.001) * kAudioFrequency, 1.0);
  } else {
    EXPECT_EQ(Desyncs(), 0);
    EXPECT_EQ(PositionFrames(effect), std::llround(c.played * kAudioFrequency));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drift, MusicEffectDriftTest,
    ::testing::Values(DriftCase{"Behind005", 0.0, 0.05, false},
                      DriftCase{"BehindExactlyATenth", 0.0, 0.1, false},
                      DriftCase{"Behind015", 0.0, 0.15, true},
                      DriftCase{"Ahead015", 0.5, 0.35, true},
                      DriftCase{"Ahead005", 0.5, 0.45, false},
                      DriftCase{"JumpedForward", 1.0, 12.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicEffectTest, SteadyBeatApproachesFourExceptOnWrapFrames) {
  CEffectBass& effect = MakeEffect(File("beat.wav"));
  const double step = 1.0 / 50;  // 882 samples: the spectrum sees only new audio
  effect.Render(0.0);
  float previous = V1(effect);
  // Render k (from 0) writes history entry k; render 299 wraps the history.
  for (int k = 0; k < 320; ++k) {
    Frame(effect, k * step, step);
    const float v1 = V1(effect);
    ASSERT_EQ(v1, Accumulator());
    if (k == 0) {
      EXPECT_EQ(v1, 0.0f) << "the stream starts on this frame: nothing has sounded";
    } else if (k == CEffectBass::kHistoryLength - 1) {
      // A steady band equals its mean: no beat on the wrap frame.
      EXPECT_EQ(v1, previous * 0.8f) << k;
      EXPECT_EQ(CEffectBass::GetSharedState().beat.historyIndex, 0);
    } else {
      EXPECT_EQ(v1, (previous + 1.0f) * 0.8f) << k;
    }
    EXPECT_LE(v1, 4.0f);
    if (k == CEffectBass::kHistoryLength - 2) {
      EXPECT_NEAR(v1, 4.0f, 1e-5f) << "before the wrap";
    }
    previous = v1;
  }
  EXPECT_NEAR(previous, 4.0f, 0.01f) << "20 frames after the wrap";
  EXPECT_EQ(Desyncs(), 0) << "a 2 s loop played for 6.4 s stays in step";
}

TEST_F(MusicEffectTest, SilenceDecaysTheBeatByFourFifthsPerFrame) {
  CEffectBass& effect = MakeEffect(File("beat_then_silence.wav"));
  const double step = 1.0 / 50;
  effect.Render(0.0);
  int k = 0;
  for (; k < 50; ++k) Frame(effect, k * step, step);  // one second of beat
  EXPECT_GT(V1(effect), 3.9f);
  Frame(effect, k * step, step);  // the frame that still hears the last of it
  ++k;
  float previous = V1(effect);
  for (; k < 95; ++k) {
    Frame(effect, k * step, step);
    EXPECT_EQ(V1(effect), previous * 0.8f) << k;
    previous = V1(effect);
  }
  EXPECT_LT(previous, 4.0f * std::pow(0.8f, 40.0f));
}

TEST_F(MusicEffectTest, SeekPlacesTheMusicAheadByTheLatency) {
  CEffectBass& effect = MakeEffect(File("long.wav"));
  StartPlaying(effect);
  effect.Seek(30.0);
  EXPECT_NEAR(PositionFrames(effect), 29.96 * kAudioFrequency, 1.0);
  EXPECT_EQ(Desyncs(), 0);
  // The next frame at that time finds the music in step.
  effect.Render(30.0);
  EXPECT_EQ(Desyncs(), 0);
}

// A start at a later time (--start): the demo is sought before the music
// starts, and the music starts where the clock is then, not from its
// beginning, so the drift check has nothing to move; later drift is still
// moved and reported.
TEST_F(MusicEffectTest, ASeekBeforeTheStartStartsTheMusicWhereTheClockIs) {
  CEffectBass& effect = MakeEffect(File("long.wav"));
  effect.Seek(5.0);
  Frame(effect, 5.0, 0.5);  // the first frame
  effect.Render(5.5);       // the start
  EXPECT_NEAR(PositionFrames(effect), (5.5 - kLatencyMs * 0.001) * kAudioFrequency, 1.0);
  output_->Advance(0.5);
  Frame(effect, 6.0, 0.5);
  EXPECT_EQ(Desyncs(), 0);

  Frame(effect, 7.0, 0.5);  // half a second ahead of the music
  EXPECT_EQ(Desyncs(), 1);
}

TEST_F(MusicEffectTest, DemoSeekMovesTheMusicToTheTimeWithinTheEffect) {
  CDemo demo;
  CGroup* main = demo.FindGroup("main");
  ASSERT_NE(main, nullptr);
  auto* effect = new CEffectBass;
  effect->start = 10.0;
  effect->end = 60.0;
  main->effects.emplace_back(effect);  // the group deletes it
  SetFileName(*effect, File("long.wav"));
  effect->Init();
  StartPlaying(*effect);

  demo.SeekAll(30.0, nullptr);
  EXPECT_NEAR(PositionFrames(*effect), 19.96 * kAudioFrequency, 1.0);
  effect->Render(20.0);
  EXPECT_EQ(Desyncs(), 0);
}

// The editor holds the music while its preview is paused: the stream
// stands still, frames at the paused time leave it there, and let go it
// plays on from that place, in step.
TEST_F(MusicEffectTest, HeldMusicStandsStillAndPlaysOnInStepWhenLetGo) {
  CEffectBass& effect = MakeEffect(File("long.wav"));
  StartPlaying(effect);
  Frame(effect, 0.0, 0.5);
  Frame(effect, 0.5, 0.5);
  const int64_t before = PositionFrames(effect);
  EXPECT_NEAR(before, 1.0 * kAudioFrequency, 1.0);

  CEffectBass::HoldMusic(true);
  EXPECT_TRUE(CEffectBass::GetSharedState().held);
  for (int i = 0; i < 5; ++i) Frame(effect, 1.0, 0.5);
  EXPECT_EQ(PositionFrames(effect), before) << "held music does not play";
  EXPECT_EQ(Desyncs(), 0);

  CEffectBass::HoldMusic(false);
  Frame(effect, 1.0, 0.5);
  EXPECT_NEAR(PositionFrames(effect), 1.5 * kAudioFrequency, 1.0);
  Frame(effect, 1.5, 0.5);
  EXPECT_EQ(Desyncs(), 0);
}

TEST_F(MusicEffectTest, MusicHeldBeforeItsStartStartsSilentAtTheBeginning) {
  CEffectBass& effect = MakeEffect(File("long.wav"));
  ASSERT_TRUE(mixer_->ChannelSetPosition(effect.GetStream(), 22050 * 8));
  CEffectBass::HoldMusic(true);
  StartPlaying(effect);
  EXPECT_EQ(CEffectBass::GetSharedState().playState, 2);
  EXPECT_EQ(PositionFrames(effect), 0);
  output_->Advance(1.0);
  effect.Render(0.0);
  EXPECT_EQ(PositionFrames(effect), 0) << "held from its start";

  CEffectBass::HoldMusic(false);
  output_->Advance(0.25);
  EXPECT_NEAR(PositionFrames(effect), 0.25 * kAudioFrequency, 1.0);
}

TEST_F(MusicEffectTest, LoopingPastTheEndStaysInStepAndJumpsWrapAround) {
  CEffectBass& effect = MakeEffect(File("beat.wav"));
  const double step = 1.0 / 50;
  effect.Render(0.0);
  int k = 0;
  for (; k < 150; ++k) Frame(effect, k * step, step);  // 3 s of a 2 s loop
  EXPECT_EQ(Desyncs(), 0);
  EXPECT_NEAR(PositionFrames(effect), 1.0 * kAudioFrequency, 1.0);
  EXPECT_GT(V1(effect), 3.9f) << "the beat goes on after the wrap";

  // The time jumps past the end again without a seek: the next frame moves
  // the music to where the loop is at that time.
  effect.Render(7.3);
  EXPECT_EQ(Desyncs(), 1);
  EXPECT_NEAR(PositionFrames(effect), (1.3 - kLatencyMs * 0.001) * kAudioFrequency, 2.0);
  output_->Advance(step);
  for (int j = 1; j < 50; ++j) Frame(effect, 7.3 + j * step, step);
  EXPECT_EQ(Desyncs(), 1) << "in step again after the move";
}

TEST_F(MusicEffectTest, MissingFileDecaysTheBeatAndIsNamedOnce) {
  CEffectBass& effect = MakeEffect(File("beat.wav"));
  const double step = 1.0 / 50;
  effect.Render(0.0);
  for (int k = 0; k < 20; ++k) Frame(effect, k * step, step);
  ASSERT_GT(V1(effect), 3.5f);

  // The file named now cannot be opened: no stream, no magnitude.
  SetFileName(effect, File("missing.ogg"));
  float previous = V1(effect);
  for (int k = 20; k < 60; ++k) {
    Frame(effect, k * step, step);
    EXPECT_EQ(effect.GetStream(), 0u);
    EXPECT_EQ(V1(effect), previous * 0.8f) << k;
    previous = V1(effect);
  }
  EXPECT_LT(previous, 0.01f);
  effect.Seek(5.0);  // nothing to move, nothing to say
  EXPECT_EQ(Desyncs(), 0);
  // One line names the file, when it is named; no message box.
  EXPECT_EQ(services_.debugOutput.debug,
            std::vector<std::string>{"ERROR: music file " + File("missing.ogg") +
                                     " cannot be opened: No such file or directory\n"});
}

TEST_F(MusicEffectTest, FileNamedAfterInitIsTheOnePlayed) {
  // Documents and the editor set parameters after Init: the default file
  // (absent here) is opened first, then replaced by the named one.
  effects_.push_back(std::make_unique<CEffectBass>());
  CEffectBass& effect = *effects_.back();
  effect.Init();
  EXPECT_EQ(effect.GetStream(), 0u);

  SetFileName(effect, File("beat.wav"));
  const double step = 1.0 / 50;
  effect.Render(0.0);
  ASSERT_NE(effect.GetStream(), 0u);
  for (int k = 0; k < 10; ++k) Frame(effect, k * step, step);
  EXPECT_NEAR(PositionFrames(effect), 10 * 882, 1.0);
  EXPECT_GT(V1(effect), 3.0f);

  // Renamed while playing: the new file plays, placed at the clock's time.
  SetFileName(effect, File("long.wav"));
  const Platform::AudioHandle before = effect.GetStream();
  effect.Render(10 * step);
  EXPECT_NE(effect.GetStream(), before);
  EXPECT_EQ(mixer_->ChannelGetPosition(before), -1) << "the replaced stream is freed";
  EXPECT_NEAR(PositionFrames(effect), (10 * step - kLatencyMs * 0.001) * kAudioFrequency, 1.0);
  EXPECT_EQ(Desyncs(), 1);
}

TEST_F(MusicEffectTest, AMusicFileReplacedOnDiskPlaysTheNewMusicAtTheSameTime) {
  const auto watch = Platform::CreateSystemFileWatch();
  ASSERT_NE(watch, nullptr);
  Platform::ScopedFileWatch scope(*watch);
  Mosa::Testing::TempFolder folder;
  const std::string music = folder.File("music.wav");
  std::filesystem::copy_file(File("beat.wav"), music);
  CEffectBass& effect = MakeEffect(music);
  const double step = 1.0 / 50;
  StartPlaying(effect);
  for (int k = 0; k < 10; ++k) Frame(effect, k * step, step);
  EXPECT_GT(V1(effect), 3.0f);

  // Half written: the start of a wave file does not open; the music plays on.
  const Platform::AudioHandle beat = effect.GetStream();
  std::ofstream(music, std::ios::binary | std::ios::trunc) << "RIFF";
  Platform::TakeFileChanges();
  Frame(effect, 10 * step, step);
  EXPECT_EQ(effect.GetStream(), beat);
  EXPECT_NE(services_.debugOutput.DebugText().find(
                "ERROR: music file " + music + " changed and does not open; the last music plays on\n"),
            std::string::npos);

  // Saved whole by renaming over: the silent music plays from the clock's time.
  std::filesystem::copy_file(File("long.wav"), music + ".new");
  std::filesystem::rename(music + ".new", music);
  Platform::TakeFileChanges();
  effect.Render(11 * step);
  EXPECT_NE(effect.GetStream(), beat);
  EXPECT_EQ(mixer_->ChannelGetPosition(beat), -1) << "the replaced stream is freed";
  EXPECT_NEAR(PositionFrames(effect), (11 * step - kLatencyMs * 0.001) * kAudioFrequency, 1.0);
  EXPECT_EQ(Desyncs(), 0);
  EXPECT_NEAR(mixer_->ChannelBytes2Seconds(effect.GetStream(),
                                           mixer_->ChannelGetLength(effect.GetStream())),
              40.0, 0.01)
      << "the new file's length";
  output_->Advance(step);
  for (int k = 12; k < 30; ++k) Frame(effect, k * step, step);
  EXPECT_NEAR(PositionFrames(effect), (30 * step - kLatencyMs * 0.001) * kAudioFrequency, 1.0);
  EXPECT_EQ(Desyncs(), 0) << "in step from the swap on";
}

// The player's document read again: the new demo's music effect could not
// initialise the audio system, which the old demo's holds; it starts over
// for the new one, whose music then plays from the clock's time.
TEST_F(MusicEffectTest, ADemoReadAgainTakesTheAudioSystemOverAndPlaysAtTheClocksTime) {
  CEffectBass& old = MakeEffect(File("beat.wav"));
  const double step = 1.0 / 50;
  StartPlaying(old);
  for (int k = 0; k < 10; ++k) Frame(old, k * step, step);

  CDemo reread;
  auto* music = new CEffectBass;
  music->end = 60.0;
  reread.FindGroup("main")->effects.emplace_back(music);  // the group deletes it
  SetFileName(*music, File("long.wav"));
  music->Init();
  ASSERT_EQ(music->GetStream(), 0u);
  EXPECT_EQ(services_.debugOutput.debug.back(), "Can't initialize device\n");

  CEffectBass::StartOverFor(reread);
  ASSERT_NE(music->GetStream(), 0u);
  EXPECT_EQ(mixer_->ChannelGetPosition(old.GetStream()), -1) << "the old music is closed";
  for (int k = 10; k < 20; ++k) Frame(*music, k * step, step);
  EXPECT_NEAR(PositionFrames(*music), (20 * step - kLatencyMs * 0.001) * kAudioFrequency, 1.0);
}

TEST_F(MusicEffectTest, AtAFixedStepTheMusicStartsWhereTheClockIs) {
  // As in offline rendering: the output's clock moves by one frame step per
  // frame, so music placed on the clock stays there; the output's latency
  // (this fixture's 40 ms) is what the music is placed ahead of.
  mixer_->SetFixedStep(true);
  CEffectBass& effect = MakeEffect(File("beat.wav"));
  const double step = 0.1;
  const double lead = kLatencyMs * 0.001;
  Frame(effect, 0.0, step);
  effect.Render(step);
  EXPECT_NEAR(PositionFrames(effect), (step - lead) * kAudioFrequency, 1.0) << "not from 0";
  output_->Advance(step);
  for (int k = 2; k < 10; ++k) Frame(effect, k * step, step);

  // A file named while playing starts where the clock is, too.
  SetFileName(effect, File("long.wav"));
  effect.Render(10 * step);
  EXPECT_NEAR(PositionFrames(effect), (10 * step - lead) * kAudioFrequency, 1.0);
  EXPECT_EQ(Desyncs(), 0);
}

TEST_F(MusicEffectTest, SecondEffectCannotInitialiseTheDevice) {
  CEffectBass& first = MakeEffect(File("beat.wav"));
  ASSERT_NE(first.GetStream(), 0u);
  EXPECT_TRUE(services_.debugOutput.debug.empty());

  CEffectBass& second = MakeEffect(File("long.wav"));
  EXPECT_EQ(second.GetStream(), 0u);
  EXPECT_EQ(services_.debugOutput.debug, std::vector<std::string>{"Can't initialize device\n"});

  // The second renders first: it takes the play state, and having no
  // stream it neither moves nor reports anything.
  second.Render(0.0);
  second.Render(1.0);
  second.Seek(3.0);
  EXPECT_EQ(CEffectBass::GetSharedState().playState, 2);
  EXPECT_EQ(services_.debugOutput.debug.size(), 1u);
  // The first is then only kept in step, never restarted.
  first.Render(0.5);
  EXPECT_EQ(Desyncs(), 1);
}

//-----------------------------------------------------------------------------
// [SECTION] Offline rendering with music
//-----------------------------------------------------------------------------

struct OfflineRun {
  bool ran = false;
  std::vector<float> v1;  // after each frame's render
  // The beat band of every frame (the spectrum history).
  std::array<float, CEffectBass::kHistoryLength> bands{};
  int desyncs = 0;
};

class OfflineMusicRenderTest : public MusicEffectTest {
 protected:
  void SetUp() override {
    if (!made_) GTEST_SKIP() << "sox is missing or could not make the test music";
    CEffectBass::ResetSharedState();
  }
  void TearDown() override { CEffectBass::ResetSharedState(); }

  // Renders frames at fps into folder with a music effect made on the first
  // frame (as the document load does) and rendered on every frame.
  OfflineRun Render(const std::string& folder, uint32_t fps, uint32_t frames) {
    CEffectBass::ResetSharedState();
    Platform::ScopedRecordingServices services;
    OfflineRun run;
    std::unique_ptr<CEffectBass> effect;
    Platform::SdlFrameworkOptions options;
    options.renderDir = folder;
    options.fps = fps;
    options.frames = frames;
    options.width = 64;
    options.height = 48;
    Platform::SdlFramework framework(options);
    Platform::FrameworkCallbacks callbacks;
    callbacks.frameRender = [&](Platform::Device*, double time, float) {
      if (!effect) {
        effect = std::make_unique<CEffectBass>();
        SetFileName(*effect, File("beat.wav"));
        effect->Init();
      }
      effect->Render(time);
      run.v1.push_back(V1(*effect));
    };
    framework.SetCallbacks(callbacks);
    if (!Platform::Succeeded(framework.Init(true, false, false)) ||
        !Platform::Succeeded(framework.CreateWindow("Zef 2005 Window")) ||
        !Platform::Succeeded(framework.CreateDevice(0, true, 64, 48))) {
      return run;
    }
    run.ran = Platform::Succeeded(framework.MainLoop());
    framework.Shutdown();
    run.bands = CEffectBass::GetSharedState().beat.history;
    effect.reset();
    run.desyncs = static_cast<int>(std::count(services.debugOutput.debug.begin(),
                                              services.debugOutput.debug.end(), kDesync));
    return run;
  }
};

// Rates whose step (a whole number of samples) is above, at and below the
// tenth of a second that the drift check allows.
class OfflineMusicRateTest : public OfflineMusicRenderTest,
                             public ::testing::WithParamInterface<uint32_t> {};

TEST_P(OfflineMusicRateTest, MusicIsRecordedInStepWithTheFrames) {
  const uint32_t fps = GetParam();
  const uint32_t frames = fps * 12 / 5;  // 2.4 s over a 2 s loop
  const uint64_t step = kAudioFrequency / fps;
  Mosa::Testing::TempFolder out;
  OfflineRun run = Render(out.Path(), fps, frames);
  if (!run.ran) GTEST_SKIP() << "no headless OpenGL here";
  EXPECT_EQ(run.desyncs, 0) << "the music starts in step and stays there";
  ASSERT_EQ(run.v1.size(), frames);
  EXPECT_GT(run.v1.back(), 3.0f);
  EXPECT_TRUE(std::filesystem::exists(out.File(Platform::OfflineFrameName(frames - 1))));

  const std::vector<float> track = Mosa::Testing::DecodeMusic(out.File(Platform::kOfflineAudioName));
  const std::vector<float> music = Mosa::Testing::DecodeMusic(File("beat.wav"));
  ASSERT_EQ(track.size() / 2, frames * step) << "one frame step of audio per frame";
  // Frame 0 only marks the play state, frame 1 starts the music where the
  // clock is: after one step of silence, the track sounds what the frames
  // show, the music at the track's own time, looped (within what storing
  // it as 16-bit samples changes: scaled by 32767, read back by 32768).
  constexpr float kSampleStep = 2.0f / 32768.0f;
  for (uint64_t n = 0; n < step * 2; ++n) ASSERT_EQ(track[n], 0.0f) << n;
  for (uint64_t n = step * 2; n < track.size(); ++n)
    ASSERT_NEAR(track[n], music[n % music.size()], kSampleStep) << n / 2;
}

INSTANTIATE_TEST_SUITE_P(Rates, OfflineMusicRateTest, ::testing::Values(9u, 10u, 25u),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

TEST_F(OfflineMusicRenderTest, TheBeatIsTheSameOnEveryRun) {
  Mosa::Testing::TempFolder first, second;
  OfflineRun a = Render(first.Path(), 30, 20);
  if (!a.ran) GTEST_SKIP() << "no headless OpenGL here";
  OfflineRun b = Render(second.Path(), 30, 20);
  EXPECT_EQ(a.v1, b.v1);
  EXPECT_EQ(a.bands, b.bands) << "the same spectrum on the same frames";
  EXPECT_GT(a.bands[5], 0.5f) << "the beat band was heard";
}

//-----------------------------------------------------------------------------
// [SECTION] The program playing a demo with music
//-----------------------------------------------------------------------------

class ProgramWithMusicTest : public MusicEffectTest {
 protected:
  void SetUp() override {
    if (!made_) GTEST_SKIP() << "sox is missing or could not make the test music";
    if (!std::filesystem::exists(Mosa::Testing::MosaProgram())) GTEST_SKIP() << "no mosa built";
  }
  void TearDown() override {}

  // A demo folder: "music.wav" and a "demo.dem" whose group "main" lasts
  // length seconds and holds a music effect over all of it.
  void MakeDemo(double length) {
    std::filesystem::copy_file(File("beat.wav"), work_.File("music.wav"));
    Mosa::Testing::ResetDemoModel();
    CDemo demo;
    CGroup* main = demo.FindGroup("main");
    ASSERT_NE(main, nullptr);
    main->length = length;
    auto* effect = new CEffectBass;
    effect->name = "music";
    effect->start = 0.0;
    effect->end = length;
    SetFileName(*effect, "music.wav");
    main->effects.emplace_back(effect);
    ASSERT_TRUE(SaveDemo(work_.File(kDemoDocumentName), demo));
  }

  Mosa::Testing::TempFolder work_;
};

TEST_F(ProgramWithMusicTest, RenderWritesTheSoundTrackOfTheRenderedFrames) {
  MakeDemo(2.0);
  constexpr uint32_t kFps = 25;
  Mosa::Testing::ChildOptions options;
  options.unsetEnv = {"DISPLAY"};
  options.timeoutSeconds = 120;
  const Mosa::Testing::ChildOutcome outcome = Mosa::Testing::RunChild(
      {Mosa::Testing::MosaProgram(), "--dir", work_.Path(), "--offscreen", "--size", "320x240",
       "--render", work_.File("out"), "--fps", std::to_string(kFps)},
      options);
  ASSERT_FALSE(outcome.timedOut) << outcome.out.substr(0, 2000) << outcome.err.substr(0, 2000);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(Mosa::Testing::CountOccurrences(outcome.err, kDesync), 0) << outcome.err;

  // The program ends itself inside the frame that passes the end of
  // "main", which is not written; the sound track stops with the last
  // written frame.
  uint64_t frames = 0;
  while (std::filesystem::exists(work_.File("out/" + Platform::OfflineFrameName(frames)))) ++frames;
  EXPECT_GE(frames, 2u * kFps);
  const std::vector<float> track =
      Mosa::Testing::DecodeMusic(work_.File(std::string("out/") + Platform::kOfflineAudioName));
  const double span = static_cast<double>(frames) / kFps;
  const double trackSeconds = static_cast<double>(track.size() / 2) / kAudioFrequency;
  EXPECT_NEAR(trackSeconds, span, 1.0 / kFps);
  // The music sounds in the track (its last second at least).
  double energy = 0.0;
  for (size_t n = track.size() > 2 * kAudioFrequency ? track.size() - 2 * kAudioFrequency : 0;
       n < track.size(); ++n)
    energy += track[n] * track[n];
  EXPECT_GT(energy, 1000.0);
}

TEST_F(ProgramWithMusicTest, CaptureEndsWithTheDemoAndKeepsEveryFrameAndSample) {
  MakeDemo(2.0);
  constexpr uint32_t kFps = 25;
  Mosa::Testing::ChildOptions options;
  options.unsetEnv = {"DISPLAY"};
  options.timeoutSeconds = 120;
  const std::string video = work_.File("demo.mp4");
  const Mosa::Testing::ChildOutcome outcome = Mosa::Testing::RunChild(
      {Mosa::Testing::MosaProgram(), "--dir", work_.Path(), "--offscreen", "--size", "320x240",
       "--capture", video, "--fps", std::to_string(kFps)},
      options);
  ASSERT_FALSE(outcome.timedOut);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;

  // The player ends itself in the frame past the end of "main" (2.04 s);
  // the frames of 0 to 2.0 s queued by then are all in the file, and the
  // sound lasts exactly as long.
  Platform::VideoFileInfo info;
  ASSERT_TRUE(Platform::ProbeVideoFile(video, &info));
  EXPECT_EQ(info.videoFrames, 51);
  EXPECT_NEAR(info.videoSeconds, 51.0 / kFps, 1e-6);
  EXPECT_NEAR(info.audioSeconds, 51.0 / kFps, 1e-3);
  std::vector<float> sound;
  ASSERT_TRUE(Platform::DecodeVideoSound(video, &sound, nullptr));
  EXPECT_EQ(sound.size() / 2, 51u * kAudioFrequency / kFps);
  // The music starts as on the render's sound track, a frame step after
  // the first frame (when the stream set up in frame 0 begins to play).
  size_t first = 0;
  while (first < sound.size() && std::fabs(sound[first]) < 0.01f) ++first;
  const size_t step = kAudioFrequency / kFps;
  EXPECT_GE(first / 2, step - 256) << "not before its time (AAC smears an onset by a few ms)";
  EXPECT_LE(first / 2, step + 256);
}

// The player in real time on the wall-clock null output. The stream starts
// a frame after the clock: a first frame slower than a tenth of a second (a
// busy machine) has the first drift check move it once; after that it stays
// in step, however the machine's threads are scheduled.
TEST_F(ProgramWithMusicTest, PlaysFiveSecondsInStepUnderX) {
  Mosa::Testing::XvfbDisplay display;
  if (!display.Available()) GTEST_SKIP() << "no Xvfb server";
  MakeDemo(5.5);
  Mosa::Testing::ChildOptions options;
  options.env = {"DISPLAY=" + display.Display(), "SDL_AUDIODRIVER=dummy"};
  options.timeoutSeconds = 120;
  Mosa::Testing::ChildProcess program;
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  ASSERT_TRUE(program.Start(
      {Mosa::Testing::MosaProgram(), "--dir", work_.Path(), "--windowed", "--size", "320x240"},
      options));

  const Mosa::Testing::ChildOutcome outcome = program.Wait();
  const double played = std::chrono::duration<double>(Clock::now() - started).count();
  ASSERT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("RD "), std::string::npos) << "the document was read";
  EXPECT_GT(played, 5.5) << "the demo ends itself after its 5.5 s, not before";
  EXPECT_EQ(Mosa::Testing::CountOccurrences(outcome.err, "no audio device opened"), 0)
      << "SDL's dummy device opens (and, keeping no time, hands over to the null output)";
  EXPECT_LE(Mosa::Testing::CountOccurrences(outcome.err, kDesync), 1)
      << "out of step after the start:\n" << outcome.err;
}

//-----------------------------------------------------------------------------
// [SECTION] The beat arithmetic on chosen spectra
//-----------------------------------------------------------------------------

// An audio system that plays nothing: one stream whose position the test
// sets and whose spectrum is whatever the test put in `spectrum`.
class ScriptedAudio : public Platform::AudioSystem {
 public:
  bool Init(int32_t, uint32_t, uint32_t) override { return !std::exchange(initialised, true); }
  void Free() override { initialised = false; }
  Platform::AudioHandle StreamCreateFile(const std::string&, uint32_t) override { return 7; }
  bool StreamFree(Platform::AudioHandle) override { return true; }
  bool ChannelPreBuf(Platform::AudioHandle) override { return true; }
  bool ChannelPlay(Platform::AudioHandle, bool) override { return true; }
  bool ChannelStop(Platform::AudioHandle) override { return true; }
  bool GetInfo(Platform::AudioInfo* info) override {
    info->latency = 0;
    return true;
  }
  int64_t ChannelGetPosition(Platform::AudioHandle) override { return position; }
  bool ChannelSetPosition(Platform::AudioHandle, int64_t bytes) override {
    position = bytes;
    return true;
  }
  int64_t ChannelGetLength(Platform::AudioHandle) override { return length; }
  double ChannelBytes2Seconds(Platform::AudioHandle, int64_t bytes) override {
    return bytes / 352800.0;
  }
  int64_t ChannelSeconds2Bytes(Platform::AudioHandle, float seconds) override {
    return std::llround(seconds * 44100.0) * 8;
  }
  bool GetSpectrum(Platform::AudioHandle, float magnitudes[Platform::kSpectrumBands]) override {
    std::copy(spectrum.begin(), spectrum.end(), magnitudes);
    return true;
  }

  bool initialised = false;
  int64_t position = 0;
  int64_t length = 3600 * 352800LL;  // an hour
  std::array<float, Platform::kSpectrumBands> spectrum{};
};

class BeatArithmeticTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CEffectBass::ResetSharedState();
    Platform::SetAudio(&audio_);
    effect_.Init();
    effect_.Render(0.0);  // the first frame
  }
  void TearDown() override {
    Platform::SetAudio(nullptr);
    CEffectBass::ResetSharedState();
  }
  // One frame whose beat band reads value; its neighbours read more.
  void FrameWithBand(float value) {
    audio_.spectrum.fill(0.0f);
    audio_.spectrum[CEffectBass::kBeatBand] = value;
    audio_.spectrum[CEffectBass::kBeatBand - 1] = 100.0f;
    audio_.spectrum[CEffectBass::kBeatBand + 1] = 100.0f;
    effect_.Render(0.0);
  }

  Platform::ScopedRecordingServices services_;
  ScriptedAudio audio_;
  CEffectBass effect_;
};

TEST_F(BeatArithmeticTest, OnlyTheBeatBandCounts) {
  FrameWithBand(0.0f);
  EXPECT_EQ(V1(effect_), 0.0f);
  FrameWithBand(1e-6f);
  EXPECT_EQ(V1(effect_), 0.8f) << "off the wrap frames any sound is a beat";
  EXPECT_EQ(CEffectBass::GetSharedState().beat.history[1], 1e-6f);
}

struct WrapCase {
  const char* name;
  float before;   // the band on the 299 frames before the wrap frame
  float onWrap;   // the band on the wrap frame
  bool beat;
};

class WrapFrameTest : public BeatArithmeticTest,
                      public ::testing::WithParamInterface<WrapCase> {};

// The reference on the wrap frame is the mean of all 300 entries, this
// frame's included: a beat needs more than five times that.
TEST_P(WrapFrameTest, WrapFrameComparesWithTheMeanOfTheHistory) {
  const WrapCase& c = GetParam();
  for (int k = 0; k < CEffectBass::kHistoryLength - 1; ++k) FrameWithBand(c.before);
  EXPECT_EQ(CEffectBass::GetSharedState().beat.historyIndex, CEffectBass::kHistoryLength - 1);
  const float before = Accumulator();
  FrameWithBand(c.onWrap);
  EXPECT_EQ(CEffectBass::GetSharedState().beat.historyIndex, 0);
  EXPECT_EQ(Accumulator(), c.beat ? (before + 1.0f) * 0.8f : before * 0.8f);
  // The frame after the wrap compares with 0 again.
  const float after = Accumulator();
  FrameWithBand(c.before);
  EXPECT_EQ(Accumulator(), c.before > 0.0f ? (after + 1.0f) * 0.8f : after * 0.8f);
}

INSTANTIATE_TEST_SUITE_P(
    Reference, WrapFrameTest,
    ::testing::Values(WrapCase{"LoneBeatAfterSilence", 0.0f, 1.0f, true},
                      WrapCase{"SteadyBand", 1.0f, 1.0f, false},
                      WrapCase{"JustAboveFiveTimesTheMean", 1.0f, 5.1f, true},
                      WrapCase{"JustBelowFiveTimesTheMean", 1.0f, 4.9f, false},
                      WrapCase{"SilenceStaysSilent", 0.0f, 0.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

//-----------------------------------------------------------------------------
// [SECTION] The drift check around the loop's seam
//-----------------------------------------------------------------------------

struct SeamCase {
  const char* name;
  double position;   // where the 2 s loop is, seconds
  double localTime;  // the clock
  bool moved;
};

class LoopSeamTest : public BeatArithmeticTest, public ::testing::WithParamInterface<SeamCase> {};

// A looping stream is in step when it is where the clock is modulo its
// length, measured the short way round the loop.
TEST_P(LoopSeamTest, DriftIsMeasuredAroundTheLoop) {
  const SeamCase& c = GetParam();
  audio_.length = 2 * 352800LL;
  const int64_t bytes = std::llround(c.position * 44100.0) * 8;
  audio_.position = bytes;
  effect_.Render(c.localTime);
  const int desyncs = static_cast<int>(std::count(services_.debugOutput.debug.begin(),
                                                  services_.debugOutput.debug.end(), kDesync));
  EXPECT_EQ(desyncs, c.moved ? 1 : 0);
  EXPECT_EQ(audio_.position, c.moved ? std::llround(c.localTime * 44100.0) * 8 : bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Seam, LoopSeamTest,
    ::testing::Values(SeamCase{"MusicBeforeTheEndClockAfterTheWrap", 1.98, 2.03, false},
                      SeamCase{"MusicAfterTheWrapClockBeforeTheEnd", 0.02, 3.97, false},
                      SeamCase{"MusicAtTheEndItselfClockOnTheWrap", 2.0, 4.0, false},
                      SeamCase{"OneLoopBehindIsInStep", 0.5, 2.5, false},
                      SeamCase{"FarBeforeTheEndClockOnTheWrap", 1.85, 2.0, true},
                      SeamCase{"ThirdLoopBehind015", 0.35, 4.5, true},
                      SeamCase{"ThirdLoopAhead015", 0.65, 4.5, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Mosa
