// The audio system over a null output: initialisation, streams, positions
// that follow the output's clock, looping, seeking and time conversions.
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/platform/audio/audio_fixture.h"

namespace Orka::Platform {
namespace {

using AudioTesting::AudioFixture;
using Mosa::Testing::DecodeMusic;
using AudioTesting::MemorySink;

using AudioMixerTest = AudioFixture;

// The fixture has already initialised the mixer, so the first Init here is the second one. A
// refused Init must change nothing: after the failed 48000 Hz call the next one still has to
// succeed, on the same output object.
TEST_F(AudioMixerTest, InitialisesOnceUntilFreed) {
  EXPECT_FALSE(mixer_->Init(1, kAudioFrequency, kAudioInitLatency))
      << "a second initialisation while one is active fails";
  AudioHandle handle = OpenAndPlay("sine440.wav");
  mixer_->Free();
  EXPECT_EQ(mixer_->ChannelGetPosition(handle), -1) << "Free drops every stream";
  EXPECT_EQ(mixer_->StreamCreateFile(File("sine440.wav"), 0), 0u) << "not initialised";
  AudioInfo info;
  EXPECT_FALSE(mixer_->GetInfo(&info));

  EXPECT_FALSE(mixer_->Init(1, 48000, 0)) << "only 44100 Hz";
  ASSERT_TRUE(mixer_->Init(1, kAudioFrequency, 0));
  EXPECT_NE(Open("sine440.wav"), 0u);
}

TEST_F(AudioMixerTest, StreamsGetDistinctNonZeroHandles) {
  AudioHandle a = Open("sine440.wav"), b = Open("sweep.wav");
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(Open("missing.mp3"), 0u);
  EXPECT_TRUE(mixer_->ChannelPreBuf(a));
  EXPECT_FALSE(mixer_->ChannelPreBuf(0));
  // Lengths and positions count bytes of the output format, 8 for a frame of two floats, so one
  // second is 44100 * 8 = 352800.
  EXPECT_EQ(mixer_->ChannelGetLength(a), int64_t{44100} * 8);
}

TEST_F(AudioMixerTest, FreedStreamIsGoneAndNoLongerHeard) {
  const std::vector<float> sine = DecodeMusic(File("sine440.wav"));
  AudioHandle freed = OpenAndPlay("sweep.wav");
  AudioHandle kept = OpenAndPlay("sine440.wav");
  output_->Advance(0.01);
  ASSERT_TRUE(mixer_->StreamFree(freed));
  EXPECT_FALSE(mixer_->StreamFree(freed)) << "freed once only";
  EXPECT_FALSE(mixer_->StreamFree(0));
  EXPECT_EQ(mixer_->ChannelGetPosition(freed), -1);
  EXPECT_FALSE(mixer_->ChannelPlay(freed, true));
  float magnitudes[kSpectrumBands];
  EXPECT_FALSE(mixer_->GetSpectrum(freed, magnitudes));

  // Only the other stream sounds on, from where it was.
  MemorySink sink;
  // The sink is set only now, so it holds just the second 10 ms, 441 frames that begin at frame
  // 441 of the sine. With one stream left the samples must equal the file's exactly, which a sweep
  // still mixed in would spoil.
  output_->SetSink(&sink);
  output_->Advance(0.01);
  // The output keeps a pointer to this local sink and outlives it, so the sink has to be taken off
  // before the test returns.
  output_->SetSink(nullptr);
  EXPECT_EQ(Frames(kept), 882);
  ASSERT_EQ(sink.frames.size(), 2u * 441);
  for (size_t i = 0; i < sink.frames.size(); ++i) ASSERT_EQ(sink.frames[i], sine[2 * 441 + i]) << i;
}

TEST_F(AudioMixerTest, PositionFollowsTheOutputClock) {
  AudioHandle handle = Open("sweep.wav");
  output_->Advance(0.2);
  EXPECT_EQ(Frames(handle), 0) << "nothing moves before play";

  ASSERT_TRUE(mixer_->ChannelPlay(handle, true));
  struct Step {
    bool absolute;
    double seconds;
    int64_t frames;
  };
  // The output's clock is at 0.2 s when playback starts.
  const Step steps[] = {
      {false, 0.5, 22050},    // Advance by half a second
      {true, 0.95, 33075},    // SetClock to 0.95 s: 0.75 s after the start
      {true, 0.5, 33075},     // a clock that goes back consumes nothing
      {false, 0.0001, 33079}, // rounded to the nearest frame of the clock
  };
  // The steps build on each other. Playback starts at clock frame 8820, so SetClock(0.95) gives
  // 41895 - 8820 = 33075. The last step also shows that the refused 0.5 left the clock at 0.95:
  // 0.9501 s is frame 41899.41, rounded to 41899, which is 33079 after the start.
  for (const Step& step : steps) {
    if (step.absolute) output_->SetClock(step.seconds);
    else output_->Advance(step.seconds);
    EXPECT_EQ(Frames(handle), step.frames) << step.seconds;
  }
  // Stopping holds the stream but not the output's clock. The 0.1 s that pass meanwhile must not
  // be made up for on resuming, so the next 0.1 s adds just 4410 frames.
  ASSERT_TRUE(mixer_->ChannelStop(handle));
  output_->Advance(0.1);
  EXPECT_EQ(Frames(handle), 33079) << "a stopped stream keeps its place";
  ASSERT_TRUE(mixer_->ChannelPlay(handle, false));
  output_->Advance(0.1);
  EXPECT_EQ(Frames(handle), 33079 + 4410) << "play without restart resumes";
  ASSERT_TRUE(mixer_->ChannelPlay(handle, true));
  EXPECT_EQ(Frames(handle), 0) << "restart plays from the start";
}

TEST_F(AudioMixerTest, LoopingStreamWrapsAtItsEnd) {
  const std::vector<float> sweep = DecodeMusic(File("sweep.wav"));
  ASSERT_EQ(sweep.size(), 2u * 44100);
  MemorySink sink;
  output_->SetSink(&sink);
  AudioHandle handle = OpenAndPlay("sweep.wav");
  // 2.25 s are 99225 frames: two whole rounds of 44100 and 11025 more. The comparison covers both
  // joins, where a dropped or doubled frame would shift the samples after it.
  output_->Advance(2.25);
  EXPECT_EQ(Frames(handle), 11025);
  ASSERT_EQ(sink.frames.size(), 2u * 99225);
  for (size_t i = 0; i < sink.frames.size(); ++i)
    ASSERT_EQ(sink.frames[i], sweep[i % sweep.size()]) << "sample " << i;
  output_->SetSink(nullptr);
}

TEST_F(AudioMixerTest, StreamWithoutLoopStopsAtItsEnd) {
  MemorySink sink;
  output_->SetSink(&sink);
  AudioHandle handle = OpenAndPlay("sweep.wav", kStreamPrescan);
  output_->Advance(1.5);
  EXPECT_EQ(Frames(handle), 44100);
  ASSERT_EQ(sink.frames.size(), 2u * 66150);
  EXPECT_TRUE(std::all_of(sink.frames.begin() + 2 * 44100, sink.frames.end(),
                          [](float s) { return s == 0.0f; }))
      << "silence after the end";
  float magnitudes[kSpectrumBands];
  ASSERT_TRUE(mixer_->GetSpectrum(handle, magnitudes));
  EXPECT_EQ(*std::max_element(magnitudes, magnitudes + kSpectrumBands), 0.0f);
  ASSERT_TRUE(mixer_->ChannelPlay(handle, true)) << "a finished stream plays again";
  output_->Advance(0.1);
  EXPECT_EQ(Frames(handle), 4410);
  output_->SetSink(nullptr);
}

TEST_F(AudioMixerTest, SetPositionIsSampleExactAndWrapsWhenLooping) {
  const std::vector<float> sweep = DecodeMusic(File("sweep.wav"));
  AudioHandle looping = OpenAndPlay("sweep.wav");
  AudioHandle once = OpenAndPlay("sweep.wav", kStreamPrescan);
  const int64_t length = int64_t{44100} * 8;
  struct Case {
    AudioHandle handle;
    int64_t bytes;
    bool ok;
    int64_t frame;
  };
  const Case cases[] = {
      {looping, 8 * 12345, true, 12345},
      {looping, 8 * 5 + 3, true, 5},  // inside a frame: that frame
      {looping, length, true, 0},
      {looping, 3 * length + 8 * 100, true, 100},
      {looping, -8, false, 100},
      {once, length, true, 44100},  // the end itself
      {once, length + 8, false, 44100},
      {0, 0, false, -1},
  };
  // The clock stands still in this loop, so only the seeks move the streams. The order matters: a
  // refused seek must leave the frame set by the case before it, 100 for the looping stream and
  // 44100 for the other.
  for (const Case& c : cases) {
    EXPECT_EQ(mixer_->ChannelSetPosition(c.handle, c.bytes), c.ok) << c.bytes;
    // For handle 0 the position is -1, which Frames divides by the frame size and so truncates to
    // 0; the expected -1 is therefore compared as 0.
    EXPECT_EQ(Frames(c.handle), c.frame < 0 ? 0 : c.frame) << c.bytes;
  }

  // What plays after a seek is the file from there, to the sample.
  ASSERT_TRUE(mixer_->ChannelStop(once));
  // The other stream is stopped first so that it cannot mix into the sink. The 441 frames from
  // 30001 end before frame 44100, so the index into the sweep needs no wrapping.
  ASSERT_TRUE(mixer_->ChannelSetPosition(looping, 8 * 30001));
  MemorySink sink;
  output_->SetSink(&sink);
  output_->Advance(0.01);
  ASSERT_EQ(sink.frames.size(), 2u * 441);
  for (size_t i = 0; i < sink.frames.size(); ++i)
    ASSERT_EQ(sink.frames[i], sweep[2 * 30001 + i]) << i;
  output_->SetSink(nullptr);
}

TEST_F(AudioMixerTest, ConvertsBetweenSecondsAndBytes) {
  AudioHandle handle = Open("sweep.wav");
  struct Case {
    float seconds;
    int64_t bytes;
  };
  const Case toBytes[] = {{0.0f, 0},          {1.0f, 352800},       {0.5f, 176400},
                          {0.7f, 30870 * 8},  {-0.25f, 0},          {-1e30f, 0},
                          {100.0f, 35280000}, {1.0f / 44100, 8}};
  // 0.7f is slightly less than 0.7, so it comes to just under 30870 frames and must be rounded;
  // cutting it off would give 30869. Negative times give 0, even -1e30, which would not fit an
  // int64_t. Times past the end of the one-second file are not limited.
  for (const Case& c : toBytes)
    EXPECT_EQ(mixer_->ChannelSeconds2Bytes(handle, c.seconds), c.bytes) << c.seconds;
  EXPECT_DOUBLE_EQ(mixer_->ChannelBytes2Seconds(handle, 352800), 1.0);
  EXPECT_DOUBLE_EQ(mixer_->ChannelBytes2Seconds(handle, 8), 1.0 / 44100);
  EXPECT_DOUBLE_EQ(mixer_->ChannelBytes2Seconds(handle, 0), 0.0);
  EXPECT_LT(mixer_->ChannelBytes2Seconds(handle, -8), 0.0);
  EXPECT_LT(mixer_->ChannelBytes2Seconds(0, 352800), 0.0) << "no stream";
  EXPECT_EQ(mixer_->ChannelSeconds2Bytes(0, 1.0f), -1);
  EXPECT_EQ(mixer_->ChannelGetPosition(0), -1);
  EXPECT_EQ(mixer_->ChannelGetPosition(12345), -1);
}

// Reports a fixed latency, to see what GetInfo makes of it.
class FixedLatencyOutput : public NullAudioOutput {
 public:
  // Any value but 0 would do, as 0 is what GetInfo reports when the latency was not asked for.
  uint32_t LatencyMs() const override { return 37; }
};

TEST(AudioMixerInfo, ReportsLatencyOnlyWhenMeasured) {
  AudioMixer mixer(std::make_unique<FixedLatencyOutput>());
  AudioInfo info;
  EXPECT_FALSE(mixer.GetInfo(&info)) << "not initialised";
  ASSERT_TRUE(mixer.Init(1, kAudioFrequency, kAudioInitLatency));
  ASSERT_TRUE(mixer.GetInfo(&info));
  EXPECT_EQ(info.latency, 37u);
  EXPECT_EQ(info.frequency, kAudioFrequency);
  EXPECT_TRUE(info.silent);
  EXPECT_FALSE(info.fixedStep) << "only its owner knows it moves the clock by frames";
  EXPECT_FALSE(mixer.GetInfo(nullptr));
  // The second Init leaves out the latency flag while the output still answers 37, so the 0 below
  // depends on the flag alone.
  mixer.Free();
  ASSERT_TRUE(mixer.Init(1, kAudioFrequency, 0));
  ASSERT_TRUE(mixer.GetInfo(&info));
  EXPECT_EQ(info.latency, 0u);
}

TEST_F(AudioMixerTest, MixesEveryPlayingStream) {
  const std::vector<float> sweep = DecodeMusic(File("sweep.wav"));
  const std::vector<float> sine = DecodeMusic(File("sine440.wav"));
  OpenAndPlay("sweep.wav");
  OpenAndPlay("sine440.wav");
  Open("sine8600.wav");  // not playing: not heard
  MemorySink sink;
  output_->SetSink(&sink);
  // 0.05 s are 2205 frames. The expected value is the plain sum: two full-scale streams may
  // together go beyond 1.0 and are not scaled down.
  output_->Advance(0.05);
  ASSERT_EQ(sink.frames.size(), 2u * 2205);
  for (size_t i = 0; i < sink.frames.size(); ++i)
    ASSERT_FLOAT_EQ(sink.frames[i], sweep[i] + sine[i]) << i;
  output_->SetSink(nullptr);
}

// The output pulls on its own thread while the render thread repositions
// and reads the spectrum: run under the sanitizers, this shows races.
TEST_F(AudioMixerTest, OperationsRaceSafelyWithAPacedOutput) {
  mixer_->Free();
  AudioMixer paced(std::make_unique<NullAudioOutput>(NullAudioOutput::Pacing::kWallClock));
  ASSERT_TRUE(paced.Init(1, kAudioFrequency, 0));
  AudioHandle handle = paced.StreamCreateFile(File("sweep.wav"), kStreamLoop);
  ASSERT_TRUE(paced.ChannelPlay(handle, true));
  float magnitudes[kSpectrumBands];
  for (int i = 0; i < 200; ++i) {
    // The seeks run from 0 to about 0.6 s while the output moves the stream on. Where it stands is
    // not predictable, so the checks ask only that the handle stays valid.
    paced.ChannelSetPosition(handle, paced.ChannelSeconds2Bytes(handle, 0.003f * i));
    ASSERT_TRUE(paced.GetSpectrum(handle, magnitudes));
    ASSERT_GE(paced.ChannelGetPosition(handle), 0);
    if (i % 50 == 0) {
      AudioHandle extra = paced.StreamCreateFile(File("sine440.wav"), 0);
      paced.ChannelPlay(extra, true);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  paced.Free();
}

TEST(AudioProcessWide, SetAudioReplacesTheDefault) {
  AudioSystem& original = GetAudio();
  AudioMixer mine(std::make_unique<NullAudioOutput>());
  SetAudio(&mine);
  EXPECT_EQ(&GetAudio(), &mine);
  // SetAudio is given a plain pointer, so the default has to be back before mine goes out of
  // scope; otherwise GetAudio would refer to a destroyed mixer.
  SetAudio(nullptr);
  EXPECT_EQ(&GetAudio(), &original);
  EXPECT_NE(&GetAudio(), &mine);
}

}  // namespace
}  // namespace Orka::Platform
