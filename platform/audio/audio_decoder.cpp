// Choosing a file-format backend and converting its output to 44100 Hz
// stereo float frames (see audio_decoder.h for the conversions).
#include "platform/audio/audio_decoder.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/audio.h"
#include "platform/services.h"

namespace Orka::Platform {

namespace {

constexpr uint32_t kChunkFrames = 1024;
constexpr uint32_t kWindowFrames = 4096;

enum class Container { kUnknown, kMp3, kOgg, kSndfile };

Container SniffContainer(const unsigned char* head, size_t size) {
  auto starts = [&](const char* magic) {
    size_t n = std::strlen(magic);
    return size >= n && std::memcmp(head, magic, n) == 0;
  };
  if (starts("OggS")) return Container::kOgg;
  if (starts("RIFF") || starts("RIFX") || starts("RF64") || starts("fLaC") || starts("FORM") ||
      starts(".snd") || starts("caff") || starts("wvpk"))
    return Container::kSndfile;
  if (starts("ID3")) return Container::kMp3;
  // An MPEG audio frame header: 11 sync bits, a valid layer.
  if (size >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0)
    return Container::kMp3;
  return Container::kUnknown;
}

// An ID3v2 tag in front of the audio: its whole size (header, body and
// footer), 0 when the bytes do not begin one.
size_t Id3TagSize(const unsigned char* head, size_t size) {
  if (size < 10 || std::memcmp(head, "ID3", 3) != 0) return 0;
  size_t body = 0;
  for (int i = 6; i < 10; ++i) {
    if (head[i] & 0x80) return 0;  // the size is a syncsafe integer
    body = (body << 7) | head[i];
  }
  const bool footer = (head[5] & 0x10) != 0;
  return 10 + body + (footer ? 10 : 0);
}

std::string LowerExtension(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Up to size bytes at offset, without moving the file's position: the
// backend then reads from the start. Fewer at the end of the file.
size_t ReadAt(const RegularFile& file, uint64_t offset, unsigned char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(file.Descriptor(), bytes + done, size - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace

AudioDecoder::AudioDecoder(std::unique_ptr<AudioSource> source) : source_(std::move(source)) {
  rate_ = source_->Rate();
  channels_ = source_->Channels();
  uint64_t sourceLength = source_->Length();
  // Output frame n exists while its source position n * rate / 44100 lies
  // inside the source: n < sourceLength * 44100 / rate.
  length_ = rate_ == kAudioFrequency
                ? sourceLength
                : (sourceLength * kAudioFrequency + rate_ - 1) / rate_;
  scratch_.resize(size_t{kChunkFrames} * channels_);
  if (rate_ != kAudioFrequency) window_.resize(size_t{kWindowFrames} * 2);
}

uint32_t AudioDecoder::Read(float* stereo, uint32_t frameCount) {
  if (position_ >= length_) return 0;
  frameCount = static_cast<uint32_t>(std::min<uint64_t>(frameCount, length_ - position_));
  return rate_ == kAudioFrequency ? ReadDirect(stereo, frameCount)
                                  : ReadResampled(stereo, frameCount);
}

bool AudioDecoder::Seek(uint64_t frame) {
  if (frame > length_) return false;
  if (rate_ == kAudioFrequency) {
    if (frame < length_ && !source_->Seek(frame)) return false;
    position_ = frame;
    sourceRead_ = frame;
    return true;
  }
  uint64_t sourceFrame = frame * rate_ / kAudioFrequency;
  if (sourceFrame < source_->Length() && !source_->Seek(sourceFrame)) return false;
  position_ = frame;
  windowStart_ = sourceFrame;
  windowCount_ = 0;
  sourceRead_ = sourceFrame;
  return true;
}

uint32_t AudioDecoder::ReadSource(float* stereo, uint32_t frameCount) {
  uint32_t done = 0;
  while (done < frameCount) {
    uint32_t want = std::min(kChunkFrames, frameCount - done);
    uint32_t got = source_->Read(scratch_.data(), want);
    for (uint32_t i = 0; i < got; ++i) {
      const float* in = &scratch_[size_t{i} * channels_];
      float* out = &stereo[size_t{done + i} * 2];
      out[0] = in[0];
      out[1] = channels_ >= 2 ? in[1] : in[0];
    }
    done += got;
    if (got < want) break;
  }
  return done;
}

uint32_t AudioDecoder::ReadDirect(float* stereo, uint32_t frameCount) {
  uint32_t got = ReadSource(stereo, frameCount);
  position_ += got;
  sourceRead_ += got;
  return got;
}

// Makes the window hold sourceFrame and, unless it is the last frame of
// the source, the frame after it.
bool AudioDecoder::FillWindow(uint64_t sourceFrame) {
  uint64_t windowEnd = windowStart_ + windowCount_;
  bool holds = sourceFrame >= windowStart_ && sourceFrame < windowEnd;
  if (holds && (sourceFrame + 1 < windowEnd || sourceFrame + 1 >= source_->Length())) return true;
  if (holds) {
    uint32_t keep = static_cast<uint32_t>(windowEnd - sourceFrame);
    std::memmove(window_.data(), &window_[(sourceFrame - windowStart_) * 2],
                 size_t{keep} * 2 * sizeof(float));
    windowCount_ = keep;
  } else {
    windowCount_ = 0;
    if (sourceRead_ != sourceFrame) {
      if (!source_->Seek(sourceFrame)) return false;
      sourceRead_ = sourceFrame;
    }
  }
  windowStart_ = sourceFrame;
  uint32_t got = ReadSource(&window_[size_t{windowCount_} * 2], kWindowFrames - windowCount_);
  sourceRead_ += got;
  windowCount_ += got;
  return sourceFrame < windowStart_ + windowCount_;
}

uint32_t AudioDecoder::ReadResampled(float* stereo, uint32_t frameCount) {
  uint32_t done = 0;
  for (; done < frameCount; ++done) {
    uint64_t exact = position_ * rate_;
    uint64_t index = exact / kAudioFrequency;
    float fraction = static_cast<float>(exact % kAudioFrequency) / kAudioFrequency;
    if (!FillWindow(index)) break;
    const float* a = &window_[(index - windowStart_) * 2];
    const float* b = index + 1 < windowStart_ + windowCount_ ? a + 2 : a;
    stereo[size_t{done} * 2] = a[0] + (b[0] - a[0]) * fraction;
    stereo[size_t{done} * 2 + 1] = a[1] + (b[1] - a[1]) * fraction;
    ++position_;
  }
  return done;
}

std::unique_ptr<AudioDecoder> OpenAudioDecoder(const std::string& path) {
  RegularFile file = RegularFile::Open(path, kMusicFile);
  if (!file.IsOpen()) return nullptr;
  unsigned char head[12] = {};
  const size_t headSize = ReadAt(file, 0, head, sizeof head);
  Container container = SniffContainer(head, headSize);
  // Taggers put ID3 tags in front of FLAC and WAV files too: what follows
  // the tag decides, and an mp3 it stays when that is nothing known.
  if (const size_t tag = Id3TagSize(head, headSize)) {
    unsigned char after[12] = {};
    const size_t afterSize = ReadAt(file, tag, after, sizeof after);
    const Container inside = SniffContainer(after, afterSize);
    if (inside != Container::kUnknown) container = inside;
  }

  if (container == Container::kUnknown) {
    std::string ext = LowerExtension(path);
    if (ext == "mp3" || ext == "mp2" || ext == "mp1") container = Container::kMp3;
    else if (ext == "ogg" || ext == "oga") container = Container::kOgg;
    else container = Container::kSndfile;
  }

  std::unique_ptr<AudioSource> source;
  switch (container) {
    case Container::kMp3: source = OpenMp3Source(std::move(file)); break;
    case Container::kOgg: source = OpenVorbisSource(std::move(file)); break;
    case Container::kSndfile:
    case Container::kUnknown: source = OpenSndfileSource(std::move(file)); break;
  }
  if (!source || source->Rate() == 0 || source->Channels() == 0) {
    ErrorString("ERROR: music file " + path + " cannot be decoded\n");
    return nullptr;
  }
  return std::make_unique<AudioDecoder>(std::move(source));
}

}  // namespace Orka::Platform
