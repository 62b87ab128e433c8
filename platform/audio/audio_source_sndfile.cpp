// WAV, FLAC, AIFF and the other formats libsndfile reads exactly. Its mp3
// and ogg decoding is not used: seeking there is inexact.
#include <sndfile.h>

#include <utility>

#include "platform/audio/audio_decoder.h"

namespace Orka::Platform {

namespace {

class SndfileSource : public AudioSource {
 public:
  explicit SndfileSource(RegularFile file) : file_(std::move(file)) {}
  ~SndfileSource() override {
    if (sound_) sf_close(sound_);
  }

  bool Open() {
    SF_INFO info = {};
    // libsndfile reads the descriptor but leaves closing it to file_.
    sound_ = sf_open_fd(file_.Descriptor(), SFM_READ, &info, SF_FALSE);
    if (!sound_) return false;
    int container = info.format & SF_FORMAT_TYPEMASK;
    if (container == SF_FORMAT_MPEG || container == SF_FORMAT_OGG) return false;
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames <= 0 || !info.seekable)
      return false;
    rate_ = static_cast<uint32_t>(info.samplerate);
    channels_ = static_cast<uint32_t>(info.channels);
    length_ = static_cast<uint64_t>(info.frames);
    return true;
  }

  uint32_t Rate() const override { return rate_; }
  uint32_t Channels() const override { return channels_; }
  uint64_t Length() const override { return length_; }

  uint32_t Read(float* interleaved, uint32_t frameCount) override {
    sf_count_t got = sf_readf_float(sound_, interleaved, frameCount);
    return got > 0 ? static_cast<uint32_t>(got) : 0;
  }

  bool Seek(uint64_t frame) override {
    return sf_seek(sound_, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
  }

 private:
  RegularFile file_;
  SNDFILE* sound_ = nullptr;
  uint32_t rate_ = 0, channels_ = 0;
  uint64_t length_ = 0;
};

}  // namespace

std::unique_ptr<AudioSource> OpenSndfileSource(RegularFile file) {
  auto source = std::make_unique<SndfileSource>(std::move(file));
  if (!source->Open()) return nullptr;
  return source;
}

}  // namespace Orka::Platform
