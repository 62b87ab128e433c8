// MP3 (and MP2) files through libmpg123: float output at the file's rate,
// gapless (encoder delay and padding removed when the encoder wrote them
// down), the whole file scanned at open for its exact length, and 16 frames
// decoded ahead of every seek target so that the bit reservoir is full and
// the samples after a seek equal those of a straight decode.
#include <mpg123.h>

#include <mutex>
#include <utility>

#include "platform/audio/audio_decoder.h"

namespace Orka::Platform {

namespace {

class Mp3Source : public AudioSource {
 public:
  Mp3Source(mpg123_handle* handle, RegularFile file) : handle_(handle), file_(std::move(file)) {}
  ~Mp3Source() override {
    mpg123_close(handle_);
    mpg123_delete(handle_);
  }

  bool Open() {
    // libmpg123 reads the descriptor but leaves closing it to file_.
    if (mpg123_open_fd(handle_, file_.Descriptor()) != MPG123_OK) return false;
    if (mpg123_scan(handle_) != MPG123_OK) return false;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) return false;
    if (rate <= 0 || channels <= 0 || encoding != MPG123_ENC_FLOAT_32) return false;
    // No format changes from here on: the stream keeps this one.
    mpg123_format_none(handle_);
    mpg123_format(handle_, rate, channels, MPG123_ENC_FLOAT_32);
    off_t length = mpg123_length(handle_);
    if (length <= 0) return false;
    rate_ = static_cast<uint32_t>(rate);
    channels_ = static_cast<uint32_t>(channels);
    length_ = static_cast<uint64_t>(length);
    return true;
  }

  uint32_t Rate() const override { return rate_; }
  uint32_t Channels() const override { return channels_; }
  uint64_t Length() const override { return length_; }

  uint32_t Read(float* interleaved, uint32_t frameCount) override {
    const size_t frameBytes = sizeof(float) * channels_;
    size_t wanted = frameBytes * frameCount, total = 0;
    auto* out = reinterpret_cast<unsigned char*>(interleaved);
    while (total < wanted) {
      size_t done = 0;
      int result = mpg123_read(handle_, out + total, wanted - total, &done);
      total += done;
      if (result == MPG123_NEW_FORMAT) continue;
      if (result != MPG123_OK) break;  // MPG123_DONE or a damaged file
      if (done == 0) break;
    }
    return static_cast<uint32_t>(total / frameBytes);
  }

  bool Seek(uint64_t frame) override {
    return mpg123_seek(handle_, static_cast<off_t>(frame), SEEK_SET) >= 0;
  }

 private:
  mpg123_handle* handle_;
  RegularFile file_;
  uint32_t rate_ = 0, channels_ = 0;
  uint64_t length_ = 0;
};

}  // namespace

std::unique_ptr<AudioSource> OpenMp3Source(RegularFile file) {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });

  int error = MPG123_OK;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  if (!handle) return nullptr;
  auto source = std::make_unique<Mp3Source>(handle, std::move(file));
  mpg123_param(handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_FLOAT, 0.0);
  mpg123_param(handle, MPG123_PREFRAMES, 16, 0.0);
  mpg123_format_none(handle);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (!source->Open()) return nullptr;
  return source;
}

}  // namespace Orka::Platform
