// Shared by the audio tests: test music made once per suite with sox, and a
// mixer over a manually clocked null output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"
#include "tests/support/test_music.h"

namespace Orka::Platform::AudioTesting {

// Every consumed frame, kept in memory.
class MemorySink : public AudioSink {
 public:
  void Consume(const float* stereo, uint32_t frameCount) override {
    frames.insert(frames.end(), stereo, stereo + size_t{frameCount} * 2);
  }
  std::vector<float> frames;  // interleaved stereo
};

class AudioFixture : public ::testing::Test {
 protected:
  // The files every audio suite uses: full-scale sines (32-bit float wav),
  // silence, a one-second sweep, and 440 Hz followed by 8600 Hz.
  static void SetUpTestSuite() {
    using Mosa::Testing::MakeSynth;
    if (!Mosa::Testing::HaveProgram("sox")) return;
    folder_ = new Mosa::Testing::TempFolder();
    made_ = MakeSynth(File("sine440.wav"), 1.0, {"sine", "440"}) &&
            MakeSynth(File("sine1000.wav"), 1.0, {"sine", "1000"}) &&
            MakeSynth(File("sine8600.wav"), 1.0, {"sine", "8600"}) &&
            MakeSynth(File("silence.wav"), 1.0, {"sine", "440", "vol", "0"}) &&
            MakeSynth(File("sweep.wav"), 1.0, {"sine", "200-4000", "sine", "300-5000"}) &&
            Mosa::Testing::RunProgram(
                {"sox", File("sine440.wav"), File("sine8600.wav"), File("twotone.wav")});
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    if (!made_) GTEST_SKIP() << "sox is missing or could not make the test music";
    auto output = std::make_unique<NullAudioOutput>();
    output_ = output.get();
    mixer_ = std::make_unique<AudioMixer>(std::move(output));
    ASSERT_TRUE(mixer_->Init(1, kAudioFrequency, kAudioInitLatency));
  }

  static std::string File(const std::string& name) { return folder_->File(name); }

  AudioHandle Open(const std::string& name, uint32_t flags = kStreamLoop | kStreamPrescan) {
    return mixer_->StreamCreateFile(File(name), flags);
  }
  AudioHandle OpenAndPlay(const std::string& name, uint32_t flags = kStreamLoop | kStreamPrescan) {
    AudioHandle handle = Open(name, flags);
    EXPECT_NE(handle, 0u) << name;
    EXPECT_TRUE(mixer_->ChannelPlay(handle, true));
    return handle;
  }
  int64_t Frames(AudioHandle handle) {
    return mixer_->ChannelGetPosition(handle) / int64_t{kAudioBytesPerFrame};
  }

  static inline Mosa::Testing::TempFolder* folder_ = nullptr;
  static inline bool made_ = false;
  NullAudioOutput* output_ = nullptr;
  std::unique_ptr<AudioMixer> mixer_;
};

}  // namespace Orka::Platform::AudioTesting
