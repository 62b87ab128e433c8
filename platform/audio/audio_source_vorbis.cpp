// Ogg Vorbis files through libvorbisfile, whose ov_pcm_seek is sample-exact.
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

#include "platform/audio/audio_decoder.h"

namespace Orka::Platform {

namespace {

class VorbisSource : public AudioSource {
 public:
  VorbisSource() { std::memset(&file_, 0, sizeof file_); }
  ~VorbisSource() override {
    if (open_) ov_clear(&file_);
  }

  // Takes the stream: libvorbisfile closes it with ov_clear once it has
  // opened it, and leaves it to the caller when it has not.
  bool Open(std::FILE* stream) {
    if (ov_open_callbacks(stream, &file_, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
      std::fclose(stream);
      return false;
    }
    open_ = true;
    const vorbis_info* info = ov_info(&file_, -1);
    ogg_int64_t length = ov_pcm_total(&file_, -1);
    if (!info || info->rate <= 0 || info->channels <= 0 || length <= 0) return false;
    rate_ = static_cast<uint32_t>(info->rate);
    channels_ = static_cast<uint32_t>(info->channels);
    length_ = static_cast<uint64_t>(length);
    return true;
  }

  uint32_t Rate() const override { return rate_; }
  uint32_t Channels() const override { return channels_; }
  uint64_t Length() const override { return length_; }

  uint32_t Read(float* interleaved, uint32_t frameCount) override {
    uint32_t done = 0;
    while (done < frameCount) {
      float** pcm = nullptr;
      int section = 0;
      long got = ov_read_float(&file_, &pcm, static_cast<int>(frameCount - done), &section);
      if (got == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
      if (got <= 0) break;
      // A chained file whose later part has another layout is not played on.
      const vorbis_info* info = ov_info(&file_, section);
      if (!info || static_cast<uint32_t>(info->channels) != channels_) break;
      for (long i = 0; i < got; ++i)
        for (uint32_t c = 0; c < channels_; ++c)
          interleaved[(size_t{done} + i) * channels_ + c] = pcm[c][i];
      done += static_cast<uint32_t>(got);
    }
    return done;
  }

  bool Seek(uint64_t frame) override {
    return ov_pcm_seek(&file_, static_cast<ogg_int64_t>(frame)) == 0;
  }

 private:
  OggVorbis_File file_;
  bool open_ = false;
  uint32_t rate_ = 0, channels_ = 0;
  uint64_t length_ = 0;
};

}  // namespace

std::unique_ptr<AudioSource> OpenVorbisSource(RegularFile file) {
  std::FILE* stream = file.ReleaseAsStream();
  if (!stream) return nullptr;
  auto source = std::make_unique<VorbisSource>();
  if (!source->Open(stream)) return nullptr;
  return source;
}

}  // namespace Orka::Platform
