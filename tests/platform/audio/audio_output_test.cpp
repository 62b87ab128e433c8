// The outputs: the SDL device (under SDL's dummy driver), the fallback to
// the null output when no device opens, the wall-clock null output, and
// recording what the null output consumed into a WAV file.
#include "platform/audio/audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/audio/audio_wav_writer.h"
#include "platform/services/recording_services.h"
#include "tests/platform/audio/audio_fixture.h"

namespace Orka::Platform {
namespace {

using AudioTesting::AudioFixture;
using Mosa::Testing::DecodeMusic;

// Sets SDL_AUDIODRIVER for one test and restores it after.
class ScopedAudioDriver {
 public:
  explicit ScopedAudioDriver(const char* driver) {
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
    ::setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~ScopedAudioDriver() {
    if (old_) ::setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
    else ::unsetenv("SDL_AUDIODRIVER");
  }

 private:
  std::optional<std::string> old_;
};

// Polls until the stream has moved, for a generous while: the outputs here
// run on their own clocks, which a busy machine may start late.
int64_t WaitForPosition(AudioSystem& audio, AudioHandle handle) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    int64_t position = audio.ChannelGetPosition(handle);
    if (position > 0) return position;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return audio.ChannelGetPosition(handle);
}

using AudioOutputTest = AudioFixture;

TEST_F(AudioOutputTest, SdlDeviceOpensPlaysAndAdvances) {
  mixer_->Free();
  ScopedAudioDriver dummy("dummy");
  // Given explicitly: chosen by the mixer, a driver that keeps no time is
  // replaced by the null output (below).
  AudioMixer audio(CreateSdlAudioOutput());
  ASSERT_TRUE(audio.Init(1, kAudioFrequency, kAudioInitLatency));
  AudioInfo info;
  ASSERT_TRUE(audio.GetInfo(&info));
  EXPECT_FALSE(info.silent) << "the SDL device, not the null output";
  EXPECT_GE(info.latency, 23u) << "at least the 1024-frame device buffer";
  EXPECT_LT(info.latency, 500u);
  AudioHandle handle = audio.StreamCreateFile(File("sweep.wav"), kStreamLoop);
  ASSERT_NE(handle, 0u);
  ASSERT_TRUE(audio.ChannelPlay(handle, true));
  EXPECT_GT(WaitForPosition(audio, handle), 0);
  EXPECT_FALSE(audio.Init(1, kAudioFrequency, 0)) << "already initialised";
  audio.Free();
  EXPECT_TRUE(audio.Init(1, kAudioFrequency, 0)) << "the device reopens after Free";
  audio.Free();
}

TEST_F(AudioOutputTest, FallsBackToTheNullOutputWhenNoDeviceOpens) {
  mixer_->Free();
  ScopedAudioDriver missing("no-such-driver");
  ScopedRecordingServices services;
  AudioMixer audio;
  ASSERT_TRUE(audio.Init(1, kAudioFrequency, kAudioInitLatency));
  AudioInfo info;
  ASSERT_TRUE(audio.GetInfo(&info));
  EXPECT_TRUE(info.silent);
  EXPECT_EQ(info.latency, 0u);
  ASSERT_EQ(services.debugOutput.debug.size(), 1u);
  EXPECT_NE(services.debugOutput.debug[0].find("null output"), std::string::npos);
  EXPECT_EQ(services.debugOutput.debug[0].back(), '\n');

  // With nobody driving it, this null output keeps time with the wall clock.
  AudioHandle handle = audio.StreamCreateFile(File("sweep.wav"), kStreamLoop);
  ASSERT_TRUE(audio.ChannelPlay(handle, true));
  EXPECT_GT(WaitForPosition(audio, handle), 0);
  audio.Free();
}

TEST_F(AudioOutputTest, ADriverThatKeepsNoTimeIsReplacedByTheNullOutput) {
  mixer_->Free();
  ScopedAudioDriver dummy("dummy");
  ScopedRecordingServices services;
  AudioMixer audio;
  ASSERT_TRUE(audio.Init(1, kAudioFrequency, kAudioInitLatency));
  AudioInfo info;
  ASSERT_TRUE(audio.GetInfo(&info));
  EXPECT_TRUE(info.silent) << "the null output, paced by the wall clock";
  ASSERT_EQ(services.debugOutput.debug.size(), 1u);
  EXPECT_NE(services.debugOutput.debug[0].find("keeps no time"), std::string::npos);
  AudioHandle handle = audio.StreamCreateFile(File("sweep.wav"), kStreamLoop);
  ASSERT_TRUE(audio.ChannelPlay(handle, true));
  EXPECT_GT(WaitForPosition(audio, handle), 0);
  audio.Free();
}

TEST_F(AudioOutputTest, DeviceZeroMeansNoSound) {
  mixer_->Free();
  ScopedRecordingServices services;
  AudioMixer audio;
  ASSERT_TRUE(audio.Init(0, kAudioFrequency, 0));
  AudioInfo info;
  ASSERT_TRUE(audio.GetInfo(&info));
  EXPECT_TRUE(info.silent);
  EXPECT_TRUE(services.debugOutput.debug.empty()) << "asked for, so not worth a message";
  audio.Free();
}

// A pacing thread that does not get to run (here: it waits an hour) must
// not hold the music back: positions are brought up to the wall clock when
// they are read, so the drift check of the music never sees a lag that only
// the scheduler made.
TEST_F(AudioOutputTest, WallClockPositionsKeepUpWithoutThePacingThread) {
  mixer_->Free();
  AudioMixer audio(
      std::make_unique<NullAudioOutput>(NullAudioOutput::Pacing::kWallClock, std::chrono::hours(1)));
  ASSERT_TRUE(audio.Init(1, kAudioFrequency, 0));
  // Not looping: a position read late stays at the end instead of wrapping.
  AudioHandle handle = audio.StreamCreateFile(File("sweep.wav"), kStreamPrescan);
  ASSERT_NE(handle, 0u);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(audio.ChannelPlay(handle, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int64_t position = audio.ChannelGetPosition(handle);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GE(position, int64_t{kAudioBytesPerSecond} / 20) << "at least the 50 ms slept";
  EXPECT_LE(position, static_cast<int64_t>(elapsed * kAudioBytesPerSecond) + kAudioBytesPerFrame);
  audio.Free();  // the waiting pacer is woken, not waited for
}

TEST(NullAudioOutput, ClockWithoutSourceStillCounts) {
  NullAudioOutput output;
  output.Advance(0.5);
  EXPECT_EQ(output.FramesConsumed(), 22050u);
  EXPECT_DOUBLE_EQ(output.Clock(), 0.5);
  output.SetClock(std::nan(""));
  EXPECT_EQ(output.FramesConsumed(), 22050u) << "a clock that is no number is refused";
  ASSERT_TRUE(output.Open(nullptr));
  EXPECT_EQ(output.FramesConsumed(), 0u) << "the clock restarts at every Open";
  output.Close();
}

struct WavCase {
  WavSampleFormat format;
  float tolerance;
};

class WavRecording : public AudioFixture, public ::testing::WithParamInterface<WavCase> {};

INSTANTIATE_TEST_SUITE_P(Audio, WavRecording,
                         ::testing::Values(WavCase{WavSampleFormat::kFloat32, 0.0f},
                                           WavCase{WavSampleFormat::kPcm16, 1.0f / 32768}),
                         [](const auto& info) {
                           return info.param.format == WavSampleFormat::kFloat32 ? "Float" : "Pcm16";
                         });

// An offline rendering: the frame loop moves the clock, the sink writes the
// sound track; the file then holds exactly what was played.
TEST_P(WavRecording, NullOutputRecordsWhatItConsumed) {
  const std::vector<float> sweep = DecodeMusic(File("sweep.wav"));
  const std::string track = File("track.wav");
  WavWriter writer;
  ASSERT_TRUE(writer.Open(track, GetParam().format));
  output_->SetSink(&writer);
  AudioHandle handle = OpenAndPlay("sweep.wav");
  ASSERT_TRUE(mixer_->ChannelSetPosition(handle, 8 * 22050));
  for (int frame = 1; frame <= 30; ++frame) output_->SetClock(frame / 30.0);  // 1 s at 30 fps
  output_->SetSink(nullptr);
  EXPECT_EQ(writer.FramesWritten(), 44100u);
  ASSERT_TRUE(writer.Close());

  const std::vector<float> recorded = DecodeMusic(track);
  ASSERT_EQ(recorded.size(), 2u * 44100);
  for (size_t i = 0; i < recorded.size(); ++i)
    ASSERT_NEAR(recorded[i], sweep[(2 * 22050 + i) % sweep.size()], GetParam().tolerance) << i;
}

TEST(WavWriter, ClipsIntegerSamplesAndReportsFailures) {
  Mosa::Testing::TempFolder folder;
  const std::string path = folder.File("loud.wav");
  const float loud[] = {2.0f, -2.0f, 0.5f, -0.5f};
  ASSERT_TRUE(WriteWavFile(path, loud, 2, WavSampleFormat::kPcm16));
  const std::vector<float> back = DecodeMusic(path);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_GT(back[0], 0.99f) << "saturated, not wrapped round";
  EXPECT_LT(back[1], -0.99f);
  EXPECT_NEAR(back[2], 0.5f, 1e-4f);

  WavWriter writer;
  EXPECT_FALSE(writer.Write(loud, 2)) << "not open";
  EXPECT_FALSE(writer.Open(folder.File("no/such/folder/x.wav"), WavSampleFormat::kFloat32));
  EXPECT_FALSE(writer.Close());
}

}  // namespace
}  // namespace Orka::Platform
