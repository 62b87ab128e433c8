// MP4 capture through libavformat, libavcodec and libswscale.
#include "platform/output/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>

#include "platform/audio.h"
#include "platform/video/ffmpeg_library.h"

namespace Orka::Platform {

namespace {

// Pictures waiting for the encoder; each is 3 MiB at 1024 x 768 and
// 8 MiB at 1920 x 1080. Two ride out a slow frame.
constexpr size_t kQueuedPictures = 2;
// At most this many encoder threads.
constexpr unsigned kEncoderThreads = 4;
constexpr int kAudioBitRate = 192000;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Prefers libx264 by name and falls back to whichever H.264 encoder FFmpeg offers. Null when there
// is none; Create refuses then, so Begin relies on getting one.
const AVCodec* VideoEncoder() {
  if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264")) return x264;
  return avcodec_find_encoder(AV_CODEC_ID_H264);
}

}  // namespace

// The FFmpeg state of one capture. Begin fills it on the caller's thread, Run uses it on the
// encoder thread, and Finish flushes it once that thread has been joined, so it has no lock of its
// own. Pointers stay null until made, which the destructor copes with, so Begin can drop a
// half-built one.
struct VideoFile::Encoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scale = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  std::vector<float> pendingSound;  // interleaved stereo not yet encoded
  int64_t soundSamples = 0;         // samples sent to the audio encoder
  bool headerWritten = false;

  ~Encoder() {
    av_packet_free(&packet);
    av_frame_free(&picture);
    av_frame_free(&sound);
    sws_freeContext(scale);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Hands the encoder's finished packets to the muxer.
  std::string Drain(AVCodecContext* codec, AVStream* stream) {
    for (;;) {
      // EAGAIN means the encoder wants more input, EOF that it has been flushed; both end the loop
      // without an error.
      const int received = avcodec_receive_packet(codec, packet);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return {};
      if (received < 0) return "Cannot encode: " + AvError(received);
      // Packets carry times in the codec's units, while the muxer may have picked its own for the
      // stream when the header was written. With 1/15360 there, picture 1 at 30 fps becomes 512.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's reference and leaves packet blank for the next round, so no unref
      // follows. It holds packets back until sound and pictures can be written in time order.
      const int written = av_interleaved_write_frame(format, packet);
      if (written < 0) return "Cannot write the video: " + AvError(written);
    }
  }

  std::string EncodePicture(const RenderedFrame& frame) {
    if (frame.width != uint32_t(video->width) || frame.height != uint32_t(video->height))
      return "The picture changed its size during the capture";
    // The encoder may still hold a reference to the last picture's buffer; the frame then gets a
    // new one instead of overwriting it.
    if (av_frame_make_writable(picture) < 0) return "Out of memory";
    // GL's rows come bottom first: start at the last and step backwards.
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.bottomUpArgb.data());
    const int stride = int(frame.width) * 4;
    // At 1024 x 768 the stride is 4096, so reading starts at byte 767 * 4096 = 3141632 and goes
    // back 4096 a row.
    const uint8_t* source[1] = {bytes + size_t(frame.height - 1) * size_t(stride)};
    const int sourceStride[1] = {-stride};
    sws_scale(scale, source, sourceStride, 0, int(frame.height), picture->data, picture->linesize);
    // The time base is 1/fps, so the frame's index is its time; indices have to rise from picture
    // to picture.
    picture->pts = int64_t(frame.index);
    const int sent = avcodec_send_frame(video, picture);
    if (sent < 0) return "Cannot encode a picture: " + AvError(sent);
    return Drain(video, videoStream);
  }

  // Encodes whole encoder frames of the pending sound; with last, the rest
  // as a short final frame.
  std::string EncodeSound(bool last) {
    const size_t channels = kAudioChannels;
    const size_t size = size_t(audio->frame_size > 0 ? audio->frame_size : 1024);
    size_t done = 0;
    // done and pendingSound.size() count floats, size counts samples per channel. With 1024 and
    // two channels, 5000 floats give two frames (4096 floats) and leave 904 for the next call;
    // with last they go out as a third frame of 452 samples.
    while (pendingSound.size() - done >= size * channels ||
           (last && pendingSound.size() > done)) {
      const size_t count = std::min(size, (pendingSound.size() - done) / channels);
      if (av_frame_make_writable(sound) < 0) return "Out of memory";
      sound->nb_samples = int(count);
      for (size_t c = 0; c < channels; ++c) {
        auto* plane = reinterpret_cast<float*>(sound->data[c]);
        for (size_t n = 0; n < count; ++n) plane[n] = pendingSound[done + n * channels + c];
      }
      sound->pts = soundSamples;
      soundSamples += int64_t(count);
      done += count * channels;
      const int sent = avcodec_send_frame(audio, sound);
      if (sent < 0) return "Cannot encode the sound: " + AvError(sent);
      if (std::string error = Drain(audio, audioStream); !error.empty()) return error;
    }
    pendingSound.erase(pendingSound.begin(), pendingSound.begin() + std::ptrdiff_t(done));
    return {};
  }

  // Must run after the last job, with the encoder thread gone. A null frame tells an encoder that
  // no more input comes, and Drain then collects what it held back until EOF. The trailer needs
  // the packets written first, and closing here rather than in the destructor lets a late write
  // error be reported.
  std::string Flush() {
    if (std::string error = EncodeSound(true); !error.empty()) return error;
    avcodec_send_frame(video, nullptr);
    if (std::string error = Drain(video, videoStream); !error.empty()) return error;
    avcodec_send_frame(audio, nullptr);
    if (std::string error = Drain(audio, audioStream); !error.empty()) return error;
    const int trailer = av_write_trailer(format);
    if (trailer < 0) return "Cannot finish the video: " + AvError(trailer);
    const int closed = avio_closep(&format->pb);
    if (closed < 0) return "Cannot finish the video: " + AvError(closed);
    return {};
  }
};

std::unique_ptr<VideoFile> VideoFile::Create(const std::string& path, uint32_t fps,
                                             std::string* error) {
  auto fail = [&](const std::string& text) -> std::unique_ptr<VideoFile> {
    if (error) *error = text;
    return nullptr;
  };
  if (fps == 0) return fail("Capturing needs a frame rate");
  if (std::string why; !LoadFfmpeg(&why)) return fail("Cannot load FFmpeg: " + why);
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are not ours to print
  if (!VideoEncoder()) return fail("This FFmpeg has no H.264 encoder (libx264)");
  if (!avcodec_find_encoder(AV_CODEC_ID_AAC)) return fail("This FFmpeg has no AAC encoder");
  if (std::filesystem::is_directory(path)) return fail("Cannot capture to \"" + path + "\": a folder");
  // The temporary beside the target: the same file system, so the rename at
  // the end is atomic.
  const std::filesystem::path target(path);
  // "out/demo.mp4" is written as "out/.demo.mp4.partial".
  const std::string temporary =
      (target.parent_path() / ("." + target.filename().string() + ".partial")).string();
  // Tests that the folder can be written to and empties an old temporary; Begin opens the file
  // again through FFmpeg.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("Cannot capture to \"" + path + "\": " + std::strerror(errno));
  ::close(fd);
  return std::unique_ptr<VideoFile>(new VideoFile(path, temporary, fps));
}

VideoFile::VideoFile(std::string path, std::string temporary, uint32_t fps)
    : path_(std::move(path)), temporary_(std::move(temporary)), fps_(fps) {}

// A capture dropped without Finish is completed here and its thread joined; after an earlier
// Finish this returns at once.
VideoFile::~VideoFile() {
  Finish();
}

// Keeps the first error. Callers must not hold mutex_. The notify wakes a Write that waits for
// room, which then returns false.
void VideoFile::Fail(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (error_.empty()) error_ = text;
  room_.notify_all();
}

bool VideoFile::Begin(uint32_t width, uint32_t height) {
  if (begun_) return Error().empty();
  begun_ = true;
  if (width % 2 || height % 2) {
    Fail("H.264 video needs an even width and height, not " + std::to_string(width) + "x" +
         std::to_string(height));
    return false;
  }
  auto encoder = std::make_unique<Encoder>();
  auto fail = [&](const std::string& text) {
    Fail(text);
    return false;
  };
  int result = avformat_alloc_output_context2(&encoder->format, nullptr, "mp4", temporary_.c_str());
  if (result < 0) return fail("Cannot make an MP4 file: " + AvError(result));

  const AVCodec* videoCodec = VideoEncoder();
  encoder->video = avcodec_alloc_context3(videoCodec);
  AVCodecContext* video = encoder->video;
  video->width = int(width);
  video->height = int(height);
  video->pix_fmt = AV_PIX_FMT_YUV420P;
  video->time_base = AVRational{1, int(fps_)};
  video->framerate = AVRational{int(fps_), 1};
  video->gop_size = int(fps_) * 2;
  video->color_range = AVCOL_RANGE_MPEG;
  video->colorspace = AVCOL_SPC_SMPTE170M;  // what swscale converts to by default
  video->color_primaries = AVCOL_PRI_SMPTE170M;
  video->color_trc = AVCOL_TRC_SMPTE170M;
  if (encoder->format->oformat->flags & AVFMT_GLOBALHEADER)
    video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* videoOptions = nullptr;
  av_dict_set(&videoOptions, "preset", "veryfast", 0);
  av_dict_set(&videoOptions, "crf", "18", 0);
  // Each of the encoder's frame threads holds frames of its own (about
  // 20 MB at 1920 x 1080): one thread per core made 870 MB at that size on
  // 15 cores, four make 440 MB. Four keep the capture as fast, since the
  // rendering that feeds the encoder is the slower part and takes the
  // other cores (scripts/offline_memory.py, docs/benchmarks.md).
  video->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, kEncoderThreads));
  result = avcodec_open2(video, videoCodec, &videoOptions);
  av_dict_free(&videoOptions);
  if (result < 0) return fail("Cannot open the H.264 encoder: " + AvError(result));

  const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  encoder->audio = avcodec_alloc_context3(audioCodec);
  AVCodecContext* audio = encoder->audio;
  audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
  audio->sample_rate = int(kAudioFrequency);
  av_channel_layout_default(&audio->ch_layout, int(kAudioChannels));
  audio->bit_rate = kAudioBitRate;
  audio->time_base = AVRational{1, int(kAudioFrequency)};
  if (encoder->format->oformat->flags & AVFMT_GLOBALHEADER)
    audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  result = avcodec_open2(audio, audioCodec, nullptr);
  if (result < 0) return fail("Cannot open the AAC encoder: " + AvError(result));

  encoder->videoStream = avformat_new_stream(encoder->format, nullptr);
  encoder->audioStream = avformat_new_stream(encoder->format, nullptr);
  if (!encoder->videoStream || !encoder->audioStream) return fail("Out of memory");
  avcodec_parameters_from_context(encoder->videoStream->codecpar, video);
  encoder->videoStream->time_base = video->time_base;
  encoder->videoStream->avg_frame_rate = video->framerate;
  avcodec_parameters_from_context(encoder->audioStream->codecpar, audio);
  encoder->audioStream->time_base = audio->time_base;

  encoder->scale = sws_getContext(int(width), int(height), AV_PIX_FMT_BGRA, int(width), int(height),
                                  AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
  encoder->picture = av_frame_alloc();
  encoder->sound = av_frame_alloc();
  encoder->packet = av_packet_alloc();
  if (!encoder->scale || !encoder->picture || !encoder->sound || !encoder->packet)
    return fail("Out of memory");
  encoder->picture->format = video->pix_fmt;
  encoder->picture->width = video->width;
  encoder->picture->height = video->height;
  encoder->sound->format = audio->sample_fmt;
  encoder->sound->sample_rate = audio->sample_rate;
  encoder->sound->nb_samples = audio->frame_size > 0 ? audio->frame_size : 1024;
  av_channel_layout_copy(&encoder->sound->ch_layout, &audio->ch_layout);
  if (av_frame_get_buffer(encoder->picture, 0) < 0 || av_frame_get_buffer(encoder->sound, 0) < 0)
    return fail("Out of memory");

  result = avio_open(&encoder->format->pb, temporary_.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) return fail("Cannot capture to \"" + path_ + "\": " + AvError(result));
  result = avformat_write_header(encoder->format, nullptr);
  if (result < 0) return fail("Cannot write the video: " + AvError(result));
  encoder->headerWritten = true;
  encoder_ = std::move(encoder);
  thread_ = std::thread([this] { Run(); });
  return true;
}

// Pictures wait for room and are counted; sound does neither. With four pictures waiting, a fifth
// Write blocks until Run takes one. False after a failure, once finishing, or without an encoder;
// the job is then dropped.
bool VideoFile::Push(Job&& job, bool waitForRoom) {
  std::unique_lock lock(mutex_);
  if (waitForRoom)
    room_.wait(lock, [&] { return queuedPictures_ < kQueuedPictures || !error_.empty() || finishing_; });
  if (!error_.empty() || finishing_ || !encoder_) return false;
  if (waitForRoom) ++queuedPictures_;
  queue_.push_back(std::move(job));
  ready_.notify_one();
  return true;
}

bool VideoFile::Write(RenderedFrame&& frame) {
  // Without an earlier Begin the first picture sets the size; sound handed over before that is not
  // kept.
  if (!begun_ && !Begin(frame.width, frame.height)) return false;
  Job job;
  job.frame = std::move(frame);
  return Push(std::move(job), true);
}

void VideoFile::Consume(const float* stereo, uint32_t frameCount) {
  // An empty block must not be queued: Run takes a job without sound for a picture.
  if (frameCount == 0 || !encoder_) return;
  Job job;
  job.sound.assign(stereo, stereo + size_t(frameCount) * kAudioChannels);
  Push(std::move(job), false);
}

void VideoFile::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return !queue_.empty() || finishing_; });
      // Empty here means finishing: jobs queued before Finish are still worked off first.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      if (job.sound.empty()) {
        --queuedPictures_;
        room_.notify_one();
      }
      if (!error_.empty()) continue;  // drop what comes after a failure
    }
    // The lock is released by now, so the render thread can queue more while this job is encoded,
    // and Fail can take it.
    std::string error;
    if (job.sound.empty()) {
      error = encoder_->EncodePicture(job.frame);
    } else {
      encoder_->pendingSound.insert(encoder_->pendingSound.end(), job.sound.begin(), job.sound.end());
      error = encoder_->EncodeSound(false);
    }
    if (!error.empty()) Fail(error);
  }
}

// The first call does the work; later ones report its result. The flags are set under the lock
// before the notifies, so a waiting thread cannot miss them.
bool VideoFile::Finish() {
  {
    std::lock_guard lock(mutex_);
    if (finished_) return error_.empty();
    finished_ = true;
    finishing_ = true;
  }
  ready_.notify_all();
  room_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (encoder_ && Error().empty()) {
    if (std::string error = encoder_->Flush(); !error.empty()) Fail(error);
  } else if (!encoder_ && Error().empty()) {
    Fail("Nothing was captured");
  }
  // Closes the file if Flush did not, before it is renamed or removed.
  encoder_.reset();
  std::error_code ec;
  if (Error().empty()) {
    std::filesystem::rename(temporary_, path_, ec);
    if (ec) Fail("Cannot capture to \"" + path_ + "\": " + ec.message());
  }
  if (!Error().empty()) std::filesystem::remove(temporary_, ec);
  return Error().empty();
}

std::string VideoFile::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace Orka::Platform
