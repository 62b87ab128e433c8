// The sound track of an offline rendering: one frame step of mixed audio per
// rendered frame, recorded to a WAV file that is finished however the
// rendering ends (shutdown or the program ending itself mid-frame).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/offline_audio.h"
#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"
#include "tests/support/test_music.h"

namespace Orka::Platform {
namespace {

uint64_t WavFrames(const std::string& path) {
  auto decoder = OpenAudioDecoder(path);
  return decoder ? decoder->Length() : 0;
}

class OfflineAudioTest : public ::testing::Test {
 protected:
  std::string Wav() const { return folder_.File(kOfflineAudioName); }
  Mosa::Testing::TempFolder folder_;
};

TEST_F(OfflineAudioTest, OneFrameStepOfAudioPerFrame) {
  struct Case {
    uint32_t fps;
    uint64_t frames;
  };
  // 24 fps does not divide 44100: the steps round, the total does not drift.
  for (const Case& c : {Case{25, 10}, Case{24, 49}, Case{60, 7}, Case{30, 0}}) {
    SCOPED_TRACE(c.fps);
    OfflineAudio audio;
    ASSERT_TRUE(audio.Start(Wav(), c.fps));
    for (uint64_t k = 0; k < c.frames; ++k) audio.FrameDone();
    EXPECT_TRUE(audio.Finish());
    const uint64_t expected = (c.frames * kAudioFrequency + c.fps / 2) / c.fps;
    EXPECT_EQ(WavFrames(Wav()), expected);
  }
}

TEST_F(OfflineAudioTest, InstallsTheMixerAndRestoresTheDefault) {
  AudioSystem* before = &GetAudio();
  {
    OfflineAudio audio;
    ASSERT_TRUE(audio.Start(Wav(), 25));
    EXPECT_NE(&GetAudio(), before);
    OfflineAudio second;
    EXPECT_FALSE(second.Start(folder_.File("second.wav"), 25)) << "one at a time";
    // The mixer behaves as the music effect expects: one Init only.
    EXPECT_TRUE(GetAudio().Init(1, kAudioFrequency, kAudioInitLatency));
    EXPECT_FALSE(GetAudio().Init(1, kAudioFrequency, kAudioInitLatency));
    AudioInfo info;
    ASSERT_TRUE(GetAudio().GetInfo(&info));
    EXPECT_TRUE(info.silent);
    EXPECT_EQ(info.latency, 0u);
    EXPECT_TRUE(info.fixedStep) << "the music can start in step with the frames";
  }
  EXPECT_EQ(&GetAudio(), before) << "the destructor finishes";
  EXPECT_TRUE(std::filesystem::exists(Wav()));
}

// The plain header every WAV reader takes (Python's wave module refuses
// float samples and extensible headers): PCM, stereo, 44100 Hz, 16 bits.
TEST_F(OfflineAudioTest, TheTrackIsPlainSixteenBitPcm) {
  {
    OfflineAudio audio;
    ASSERT_TRUE(audio.Start(Wav(), 30));
    for (int k = 0; k < 3; ++k) audio.FrameDone();
    ASSERT_TRUE(audio.Finish());
  }
  std::ifstream file(Wav(), std::ios::binary);
  unsigned char header[44] = {};
  ASSERT_TRUE(file.read(reinterpret_cast<char*>(header), sizeof header));
  auto u16 = [&](size_t at) { return uint32_t(header[at] | header[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header), 4), "RIFF");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(16), 16u) << "a plain format chunk";
  EXPECT_EQ(u16(20), 1u) << "PCM";
  EXPECT_EQ(u16(22), 2u);
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u16(34), 16u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 36, 4), "data");
  EXPECT_EQ(u32(40), 3u * 1470 * 4);

  // And a standard reader takes it without a word of complaint.
  if (!Mosa::Testing::HaveProgram("sox")) GTEST_SKIP() << "sox is not installed";
  const Mosa::Testing::ChildOutcome info =
      Mosa::Testing::RunChild({"sox", "--i", "-e", Wav()}, Mosa::Testing::ChildOptions{});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(info.out, "Signed Integer PCM\n");
  EXPECT_EQ(info.err, "");
}

TEST_F(OfflineAudioTest, RefusesWhatItCannotDo) {
  OfflineAudio audio;
  EXPECT_FALSE(audio.Start(Wav(), 0));
  EXPECT_FALSE(audio.Start(folder_.File("no/such/folder/audio.wav"), 25));
  EXPECT_FALSE(audio.IsRunning());
  audio.FrameDone();  // harmless when not running
  EXPECT_TRUE(audio.Finish());
}

TEST_F(OfflineAudioTest, TrackStartsWhenTheMusicIsInitialisedLate) {
  // Frames of silence before the music starts: the output's clock begins
  // again at the mixer's Init, and the recording must not jump there.
  OfflineAudio audio;
  ASSERT_TRUE(audio.Start(Wav(), 25));
  for (int k = 0; k < 5; ++k) audio.FrameDone();
  ASSERT_TRUE(GetAudio().Init(1, kAudioFrequency, kAudioInitLatency));
  for (int k = 0; k < 5; ++k) audio.FrameDone();
  ASSERT_TRUE(audio.Finish());
  EXPECT_EQ(WavFrames(Wav()), 10u * 1764u);
}

TEST_F(OfflineAudioTest, EndingTheProcessFinishesTheFile) {
  // The player ends the process from inside a frame; the exit hook must
  // leave a complete file. Done in a child process, which really exits.
  const std::string wav = Wav();
  std::fflush(nullptr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetProcessExit(nullptr);  // the real one, which runs the exit hooks
    static OfflineAudio audio;
    if (!audio.Start(wav, 25)) std::_Exit(3);
    for (int k = 0; k < 8; ++k) audio.FrameDone();
    GetProcessExit().Exit(0);
    std::_Exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(WavFrames(wav), 8u * 1764u) << "the header was finished";
}

}  // namespace
}  // namespace Orka::Platform
