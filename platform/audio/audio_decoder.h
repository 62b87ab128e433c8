// Decoding music files into the one stream format of the audio layer:
// 44100 Hz stereo float frames, with an exact length and sample-exact
// seeking. The file-format backends (audio_source_*.cpp) deliver their own
// rate and channel count; AudioDecoder converts:
//   - mono is played on both sides, more than two channels keep the first
//     two (front left and right in every layout the decoders produce);
//   - another rate is resampled by linear interpolation, where output frame n
//     is computed from source position n * rate / 44100 in exact integer
//     arithmetic, so decoding after a seek gives the same samples as decoding
//     straight through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/regular_file.h"

namespace Orka::Platform {

// One file-format backend: interleaved float frames at the file's own rate.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual uint32_t Rate() const = 0;
  virtual uint32_t Channels() const = 0;
  virtual uint64_t Length() const = 0;  // frames
  // Reads up to frameCount frames; fewer only at the end or on an error.
  virtual uint32_t Read(float* interleaved, uint32_t frameCount) = 0;
  virtual bool Seek(uint64_t frame) = 0;
};

// nullptr when the backend cannot read the file. Each takes an opened
// regular file (positioned at its start) and keeps it while it decodes.
std::unique_ptr<AudioSource> OpenMp3Source(RegularFile file);
std::unique_ptr<AudioSource> OpenVorbisSource(RegularFile file);
// Refuses mp3 and ogg content, whose seeking in libsndfile is inexact.
std::unique_ptr<AudioSource> OpenSndfileSource(RegularFile file);

class AudioDecoder {
 public:
  explicit AudioDecoder(std::unique_ptr<AudioSource> source);

  uint64_t Length() const { return length_; }  // frames at 44100 Hz
  uint64_t Position() const { return position_; }
  // Reads up to frameCount stereo frames; fewer only at the end (or when the
  // file turns out damaged). Never allocates.
  uint32_t Read(float* stereo, uint32_t frameCount);
  bool Seek(uint64_t frame);

 private:
  uint32_t ReadDirect(float* stereo, uint32_t frameCount);
  uint32_t ReadResampled(float* stereo, uint32_t frameCount);
  uint32_t ReadSource(float* stereo, uint32_t frameCount);
  bool FillWindow(uint64_t sourceFrame);

  std::unique_ptr<AudioSource> source_;
  uint32_t rate_ = 0, channels_ = 0;
  uint64_t length_ = 0, position_ = 0;
  std::vector<float> scratch_;  // one chunk of source frames, source channels
  // Resampling: stereo source frames [windowStart_, windowStart_ + windowCount_).
  std::vector<float> window_;
  uint64_t windowStart_ = 0;
  uint32_t windowCount_ = 0;
  uint64_t sourceRead_ = 0;  // the source's own read position
};

// Picks the backend by the file's first bytes (those after an ID3 tag when
// one leads), then by its extension.
// nullptr when the file is missing, no regular file of kMusicFile's size
// (reported on the debug output), or no backend opens it.
std::unique_ptr<AudioDecoder> OpenAudioDecoder(const std::string& path);

}  // namespace Orka::Platform
