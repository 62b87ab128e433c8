// Writing 44100 Hz stereo audio to a WAV file (libsndfile), as 32-bit float
// or 16-bit PCM (clipped, not wrapped, beyond full scale). As an AudioSink it
// records what a NullAudioOutput consumes, so that an offline rendering gets
// its sound track.
#pragma once

#include <string>

#include "platform/audio/audio_output.h"

typedef struct sf_private_tag SNDFILE;

namespace Orka::Platform {

enum class WavSampleFormat { kFloat32, kPcm16 };

class WavWriter : public AudioSink {
 public:
  WavWriter() = default;
  ~WavWriter() override;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates (or replaces) the file. False when it cannot be created.
  bool Open(const std::string& path, WavSampleFormat format);
  // False when not open or the disk refuses the data.
  bool Write(const float* stereo, uint32_t frameCount);
  // Finishes the header; returns false when a write had failed.
  bool Close();
  uint64_t FramesWritten() const { return written_; }
  // Whether a write failed since Open, and the library's words for why.
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }

  void Consume(const float* stereo, uint32_t frameCount) override { Write(stereo, frameCount); }

 private:
  SNDFILE* file_ = nullptr;
  uint64_t written_ = 0;
  bool failed_ = false;
  std::string error_;
};

// Writes a whole span of interleaved stereo frames at once.
bool WriteWavFile(const std::string& path, const float* stereo, uint64_t frameCount,
                  WavSampleFormat format);

}  // namespace Orka::Platform
