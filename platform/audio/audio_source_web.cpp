// The web player's music decoder: the browser's. The page decodes every
// music file of the demo (decodeAudioData) before the player starts; the
// file-format backends of the desktop (libmpg123, libvorbisfile,
// libsndfile) are replaced by one source that reads those decoded samples,
// found by the opened file's inode. AudioDecoder then resamples and mixes
// channels as for any backend.
#include <sys/stat.h>

#include <algorithm>

#include "platform/audio/audio_decoder.h"
#include "platform/window/web_page.h"

namespace Orka::Platform {

namespace {

class BrowserDecodedSource final : public AudioSource {
 public:
  explicit BrowserDecodedSource(const DecodedMusic& music) : music_(music) {}

  uint32_t Rate() const override { return music_.rate; }
  uint32_t Channels() const override { return music_.channels; }
  uint64_t Length() const override { return music_.frames; }
  uint32_t Read(float* interleaved, uint32_t frameCount) override {
    const uint64_t left = music_.frames - std::min(position_, music_.frames);
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(left, frameCount));
    if (count) ReadDecodedMusic(music_.id, position_, count, interleaved);
    position_ += count;
    return count;
  }
  bool Seek(uint64_t frame) override {
    if (frame > music_.frames) return false;
    position_ = frame;
    return true;
  }

 private:
  DecodedMusic music_;
  uint64_t position_ = 0;
};

std::unique_ptr<AudioSource> OpenDecoded(const RegularFile& file) {
  struct stat info {};
  if (!file.IsOpen() || fstat(file.Descriptor(), &info) != 0) return nullptr;
  const DecodedMusic music = FindDecodedMusic(static_cast<uint64_t>(info.st_ino));
  if (music.id == 0 || music.rate == 0 || music.channels == 0) return nullptr;
  return std::make_unique<BrowserDecodedSource>(music);
}

}  // namespace

std::unique_ptr<AudioSource> OpenMp3Source(RegularFile file) { return OpenDecoded(file); }
std::unique_ptr<AudioSource> OpenVorbisSource(RegularFile file) { return OpenDecoded(file); }
std::unique_ptr<AudioSource> OpenSndfileSource(RegularFile file) { return OpenDecoded(file); }

}  // namespace Orka::Platform
