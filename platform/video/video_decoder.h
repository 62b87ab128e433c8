// Video files decoded into pictures: VideoDecoder reads one file's first
// video stream frame by frame, and VideoPlayback decodes it ahead on a
// thread of its own so that the frame loop only picks the picture that is
// due.
//
// Pictures are top row first, 32-bit ARGB words with full alpha, as large
// as the video. Times are seconds from the first picture of the stream.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/regular_file.h"

namespace Orka::Platform {

// Video files are opened as regular files of at most 16 GiB: hours of
// high-definition video, and no device or FIFO that never ends.
inline constexpr FileKind kVideoFile{"video file", uint64_t{16} << 30};

struct VideoPicture {
  double time = 0.0;  // when it is due, in seconds from the first picture
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> argb;  // top row first
};

// Where opening a video failed; each step has its own result code.
enum class VideoOpenStep {
  kNone,
  kSource,  // the file is missing, no regular file, or no media file
  kStream,  // it holds no video stream
  kDecoder, // no decoder or converter for the stream's pictures
  kUnsupported,  // this build plays no video (the web player)
};

struct VideoOpenError {
  VideoOpenStep step = VideoOpenStep::kNone;
  int32_t code = 0;  // negative: FFmpeg's error code (AVERROR)
};

class VideoDecoder {
 public:
  // Null, with *error saying where, when the file is no video we can decode.
  static std::unique_ptr<VideoDecoder> Open(const std::string& path, VideoOpenError* error);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  uint32_t Width() const;
  uint32_t Height() const;
  // Decodes the next picture in presentation order. False at the end of the
  // stream or on damaged data that cannot be decoded on.
  bool Next(VideoPicture* picture);

 private:
  struct State;
  explicit VideoDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Plays a video once from its start: a thread decodes a few pictures
// ahead; the frame loop asks for the picture due at a time.
class VideoPlayback {
 public:
  explicit VideoPlayback(std::unique_ptr<VideoDecoder> decoder);
  // Stops the decoding thread.
  ~VideoPlayback();
  VideoPlayback(const VideoPlayback&) = delete;
  VideoPlayback& operator=(const VideoPlayback&) = delete;

  // False when the thread could not start.
  bool Start();
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }

  // The picture due at `seconds` (the latest one whose time is not past
  // it; the first before it starts, the last after the end) when it differs
  // from the one handed out before; null when nothing new is due. With
  // `wait`, it waits until the thread has decoded far enough to know, so
  // that the answer depends on the time alone (offline rendering);
  // without, it takes what is decoded so far (real time).
  const VideoPicture* PictureAt(double seconds, bool wait);

 private:
  static constexpr size_t kAhead = 3;  // pictures decoded ahead
  void Run();

  std::unique_ptr<VideoDecoder> decoder_;
  const uint32_t width_, height_;
  std::mutex mutex_;
  std::condition_variable decoded_, room_;
  std::deque<VideoPicture> ahead_;
  bool ended_ = false, stopping_ = false;
  VideoPicture shown_;
  bool anyShown_ = false;
  std::thread thread_;
};

}  // namespace Orka::Platform
