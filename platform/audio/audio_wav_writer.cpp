// WAV output through libsndfile.
#include "platform/audio/audio_wav_writer.h"

#include <sndfile.h>

#include <algorithm>

#include "platform/audio.h"

namespace Orka::Platform {

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, WavSampleFormat format) {
  Close();
  SF_INFO info = {};
  info.samplerate = static_cast<int>(kAudioFrequency);
  info.channels = static_cast<int>(kAudioChannels);
  info.format = SF_FORMAT_WAV |
                (format == WavSampleFormat::kFloat32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file_) return false;
  // Beyond full scale, integer samples saturate instead of wrapping round.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  written_ = 0;
  failed_ = false;
  error_.clear();
  return true;
}

bool WavWriter::Write(const float* stereo, uint32_t frameCount) {
  if (!file_) return false;
  sf_count_t done = sf_writef_float(file_, stereo, frameCount);
  if (done > 0) written_ += static_cast<uint64_t>(done);
  if (done != static_cast<sf_count_t>(frameCount) && !failed_) {
    failed_ = true;
    error_ = sf_strerror(file_);
  }
  return !failed_;
}

bool WavWriter::Close() {
  if (!file_) return false;
  // Closed also after a failed write, which must not keep the file open.
  const bool closed = sf_close(file_) == 0;
  file_ = nullptr;
  return closed && !failed_;
}

bool WriteWavFile(const std::string& path, const float* stereo, uint64_t frameCount,
                  WavSampleFormat format) {
  WavWriter writer;
  if (!writer.Open(path, format)) return false;
  // Write takes a 32-bit count, so a 64-bit span goes out in pieces: 100000 frames become 65536
  // and 34464, the second starting at float 131072.
  constexpr uint64_t kChunk = 1 << 16;
  for (uint64_t done = 0; done < frameCount; done += kChunk) {
    uint32_t count = static_cast<uint32_t>(std::min(kChunk, frameCount - done));
    if (!writer.Write(stereo + done * kAudioChannels, count)) return false;
  }
  return writer.Close();
}

}  // namespace Orka::Platform
