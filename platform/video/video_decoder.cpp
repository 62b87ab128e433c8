// Video decoding through libavformat, libavcodec and libswscale, reading
// from a regular file we opened ourselves, and the decoding thread.
//
// [SECTION] The decoder
// [SECTION] Playback
#include "platform/video/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/video/ffmpeg_library.h"

namespace Orka::Platform {

//-----------------------------------------------------------------------------
// [SECTION] The decoder
//-----------------------------------------------------------------------------

struct VideoDecoder::State {
  // Declared first so that the descriptor is still open while the body of ~State closes the
  // demuxer that reads through it: members go only after that body has run.
  RegularFile file;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scale = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  double timeBase = 0.0;
  // Subtracted from each timestamp, so that a stream whose stamps begin late still starts at 0
  // seconds.
  int64_t firstPts = AV_NOPTS_VALUE;
  double lastTime = 0.0, frameSeconds = 0.0;
  // flushed: the decoder has been told that no packet follows. failed: a decoding error is final,
  // and Next gives false from then on.
  bool flushed = false, failed = false;

  // Also runs on a half-built State, because Open may return after any step; FFmpeg's free
  // functions accept pointers that are still null.
  ~State() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(scale);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    // With custom I/O, closing the format leaves the I/O context to us. The buffer is freed
    // through io->buffer because libavformat may have replaced the one Open allocated.
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  static int Read(void* opaque, uint8_t* buffer, int size) {
    auto* state = static_cast<State*>(opaque);
    const ssize_t got = ::read(state->file.Descriptor(), buffer, size_t(size));
    if (got < 0) return AVERROR(errno);
    // read() reports the end of the file as 0 bytes, but libavformat expects AVERROR_EOF for it.
    return got == 0 ? AVERROR_EOF : int(got);
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* state = static_cast<State*>(opaque);
    // AVSEEK_SIZE asks for the length and must not move the position. AVSEEK_FORCE is a mere hint
    // that lseek does not know, so it is masked out below.
    if (whence & AVSEEK_SIZE) return int64_t(state->file.Size());
    const off_t at = ::lseek(state->file.Descriptor(), off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
  }

  // The picture in frame, converted and timed.
  void Take(VideoPicture* picture) {
    const int64_t pts = frame->best_effort_timestamp;
    // Used when the picture carries no timestamp: at 25 pictures a second, one after 1.00 s is
    // taken to be due at 1.04 s.
    double time = lastTime + frameSeconds;
    if (pts != AV_NOPTS_VALUE) {
      // With a time base of 1/90000 and a first stamp of 9000, a stamp of 12600 gives 3600 / 90000
      // = 0.04 s.
      if (firstPts == AV_NOPTS_VALUE) firstPts = pts;
      time = double(pts - firstPts) * timeBase;
    } else if (firstPts == AV_NOPTS_VALUE) {
      // The first picture has no stamp: it is due at 0, and later stamps count from 0 as they
      // stand.
      firstPts = 0;
      time = 0.0;
    }
    lastTime = time;
    picture->time = time;
    picture->width = uint32_t(codec->width);
    picture->height = uint32_t(codec->height);
    // Rows are packed without padding, 4 bytes a texel, which the stride below must match. The
    // converter's B, G, R, A bytes read as 0xAARRGGBB words on a little-endian machine.
    picture->argb.resize(size_t(codec->width) * size_t(codec->height));
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(picture->argb.data())};
    const int stride[1] = {codec->width * 4};
    sws_scale(scale, frame->data, frame->linesize, 0, codec->height, target, stride);
    // Video has no alpha: every texel is opaque.
    for (uint32_t& texel : picture->argb) texel |= 0xFF000000u;
  }
};

// Each step builds on the one before; a failure returns at once, and the State frees whatever was
// made so far.
std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, VideoOpenError* error) {
  auto fail = [&](VideoOpenStep step, int code) -> std::unique_ptr<VideoDecoder> {
    if (error) *error = VideoOpenError{step, code < 0 ? code : AVERROR_UNKNOWN};
    return nullptr;
  };
  if (!LoadFfmpeg()) {
    // Without FFmpeg's libraries no decoder takes the file (and no FFmpeg
    // call may be made, not even to free nothing).
    if (!RegularFile::Open(path, kVideoFile).IsOpen())
      return fail(VideoOpenStep::kSource, AVERROR(ENOENT));
    return fail(VideoOpenStep::kDecoder, AVERROR(ENOSYS));
  }
  auto state = std::make_unique<State>();
  state->file = RegularFile::Open(path, kVideoFile);
  if (!state->file.IsOpen()) return fail(VideoOpenStep::kSource, AVERROR(ENOENT));
  av_log_set_level(AV_LOG_ERROR);  // a stream's warnings are not ours to print

  constexpr int kBufferBytes = 64 * 1024;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferBytes));
  if (!buffer) return fail(VideoOpenStep::kSource, AVERROR(ENOMEM));
  // The callbacks get the State's address. It is on the heap, so the address holds when the
  // unique_ptr moves into the decoder. The 0 makes the context read-only.
  state->io = avio_alloc_context(buffer, kBufferBytes, 0, state.get(), &State::Read, nullptr,
                                 &State::Seek);
  if (!state->io) {
    // No context owns the buffer yet, so ~State could not free it.
    av_free(buffer);
    return fail(VideoOpenStep::kSource, AVERROR(ENOMEM));
  }
  state->format = avformat_alloc_context();
  if (!state->format) return fail(VideoOpenStep::kSource, AVERROR(ENOMEM));
  state->format->pb = state->io;
  state->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  // On failure avformat_open_input frees the context (not our I/O).
  int result = avformat_open_input(&state->format, nullptr, nullptr, nullptr);
  if (result < 0) return fail(VideoOpenStep::kSource, result);
  result = avformat_find_stream_info(state->format, nullptr);
  if (result < 0) return fail(VideoOpenStep::kSource, result);

  const AVCodec* decoder = nullptr;
  result = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (result < 0) return fail(VideoOpenStep::kStream, result);
  state->stream = result;
  const AVStream* stream = state->format->streams[state->stream];
  if (!decoder) return fail(VideoOpenStep::kDecoder, AVERROR_DECODER_NOT_FOUND);
  state->codec = avcodec_alloc_context3(decoder);
  if (!state->codec) return fail(VideoOpenStep::kDecoder, AVERROR(ENOMEM));
  result = avcodec_parameters_to_context(state->codec, stream->codecpar);
  if (result < 0) return fail(VideoOpenStep::kDecoder, result);
  // A few threads of its own: several video textures may play at once.
  state->codec->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  result = avcodec_open2(state->codec, decoder, nullptr);
  if (result < 0) return fail(VideoOpenStep::kDecoder, result);
  // Take sizes its buffer from these values and the converter is built for them, so they must be
  // known before the first picture.
  if (state->codec->width <= 0 || state->codec->height <= 0 ||
      state->codec->pix_fmt == AV_PIX_FMT_NONE)
    return fail(VideoOpenStep::kDecoder, AVERROR_INVALIDDATA);
  // Both sizes are equal, so only the pixel format is converted. The converter is fixed to this
  // size and format, which is why Next drops pictures that differ.
  state->scale = sws_getContext(state->codec->width, state->codec->height, state->codec->pix_fmt,
                                state->codec->width, state->codec->height, AV_PIX_FMT_BGRA,
                                SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!state->scale) return fail(VideoOpenStep::kDecoder, AVERROR(EINVAL));
  state->packet = av_packet_alloc();
  state->frame = av_frame_alloc();
  if (!state->packet || !state->frame) return fail(VideoOpenStep::kDecoder, AVERROR(ENOMEM));
  state->timeBase = av_q2d(stream->time_base);
  // A stream without an average rate counts as 25 pictures a second, 0.04 s each. A rate of
  // 30000/1001 is inverted to about 0.0334 s.
  const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate
                                                         : AVRational{25, 1};
  state->frameSeconds = av_q2d(av_inv_q(rate));
  return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(state)));
}

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because State is complete only in this file, and unique_ptr needs the full type to
// delete it.
VideoDecoder::~VideoDecoder() = default;

uint32_t VideoDecoder::Width() const { return uint32_t(state_->codec->width); }
uint32_t VideoDecoder::Height() const { return uint32_t(state_->codec->height); }

// Asks the decoder for a picture first and feeds it a packet only when it has none, since one
// packet may yield no picture or several.
bool VideoDecoder::Next(VideoPicture* picture) {
  State& s = *state_;
  for (;;) {
    if (s.failed) return false;
    const int received = avcodec_receive_frame(s.codec, s.frame);
    if (received == 0) {
      // A stream that changes its size midway is shown at its first size.
      const bool sameSize = s.frame->width == s.codec->width &&
                            s.frame->height == s.codec->height &&
                            s.frame->format == s.codec->pix_fmt;
      if (sameSize) s.Take(picture);
      av_frame_unref(s.frame);
      if (sameSize) return true;
      continue;
    }
    if (received == AVERROR_EOF) return false;
    if (received != AVERROR(EAGAIN)) {
      s.failed = true;
      return false;
    }
    // After the flush nothing is left to feed, so a decoder that still asks for data would keep
    // this loop running for ever.
    if (s.flushed) return false;
    // The decoder wants more data: the next packet of our stream, or the
    // end of the file, after which it hands out what it holds.
    const int read = av_read_frame(s.format, s.packet);
    // A read error is treated like the end of the file: the null packet starts draining, and the
    // pictures still held come out first.
    if (read < 0) {
      s.flushed = true;
      avcodec_send_packet(s.codec, nullptr);
      continue;
    }
    if (s.packet->stream_index == s.stream) {
      // A damaged packet is skipped; the decoder recovers at the next key.
      avcodec_send_packet(s.codec, s.packet);
    }
    // The same packet is reused for each read, so its data is released whether it was sent or
    // belonged to another stream.
    av_packet_unref(s.packet);
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Playback
//-----------------------------------------------------------------------------

VideoPlayback::VideoPlayback(std::unique_ptr<VideoDecoder> decoder)
    : decoder_(std::move(decoder)),
      width_(decoder_ ? decoder_->Width() : 0),
      height_(decoder_ ? decoder_->Height() : 0) {}

VideoPlayback::~VideoPlayback() {
  {
    // Set under the lock, so that Run cannot test stopping_, miss the change and then sleep
    // through the notification. The join comes before the members Run uses are destroyed.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool VideoPlayback::Start() {
  if (!decoder_ || thread_.joinable()) return false;
  try {
    thread_ = std::thread(&VideoPlayback::Run, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void VideoPlayback::Run() {
  for (;;) {
    VideoPicture picture;
    // Decoded outside the lock, so that PictureAt is not held up by a slow picture. The decoder is
    // used by this thread alone once it runs.
    const bool more = decoder_->Next(&picture);
    std::unique_lock lock(mutex_);
    if (!more) {
      ended_ = true;
      decoded_.notify_all();
      return;
    }
    // With kAhead pictures queued, the thread holds one more, already decoded, until there is
    // room.
    room_.wait(lock, [&] { return stopping_ || ahead_.size() < kAhead; });
    if (stopping_) return;
    ahead_.push_back(std::move(picture));
    decoded_.notify_all();
  }
}

// The pointer refers to shown_, which a later call may overwrite; use the picture before asking
// again.
const VideoPicture* VideoPlayback::PictureAt(double seconds, bool wait) {
  if (!thread_.joinable()) return nullptr;
  std::unique_lock lock(mutex_);
  bool changed = false;
  for (;;) {
    // With pictures at 0, 0.04 and 0.08 and a time of 0.05, the first two are taken and 0.04 is
    // shown. The very first picture is taken whatever the time.
    while (!ahead_.empty() && (!anyShown_ || ahead_.front().time <= seconds)) {
      shown_ = std::move(ahead_.front());
      ahead_.pop_front();
      anyShown_ = changed = true;
      // Also needed when waiting: if all queued pictures were due, the thread may be blocked on a
      // full queue and must go on before decoded_ can be signalled.
      room_.notify_all();
    }
    // Known when a later picture is decoded, or when there is none to come.
    if (!wait || !ahead_.empty() || ended_) break;
    decoded_.wait(lock);
  }
  return changed ? &shown_ : nullptr;
}

}  // namespace Orka::Platform
