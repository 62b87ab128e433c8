// VideoFile: an offline render captured into one MP4 file through FFmpeg's
// libraries: H.264 (yuv420p) from libx264 and the sound track as AAC.
//
// Frames and sound arrive on the render thread and are encoded on a thread
// of the file's own behind a bounded queue. The file is written under a
// temporary name beside the target and renamed to the target only when it
// is complete: a capture that fails leaves no file under the target's name.
// The video lasts one frame step per frame written, the sound exactly the
// samples handed to it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/output/frame_sink.h"

namespace Orka::Platform {

class VideoFile final : public FrameSink, public AudioSink {
 public:
  // Checks that both encoders exist and that the target's folder takes the
  // temporary file. Null with *error when not.
  static std::unique_ptr<VideoFile> Create(const std::string& path, uint32_t fps,
                                           std::string* error);
  ~VideoFile() override;
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // Opens the encoders for pictures of this size (even sides) and writes
  // the file's header; called before the first frame and the first sound.
  bool Begin(uint32_t width, uint32_t height) override;

  bool Write(RenderedFrame&& frame) override;
  void Consume(const float* stereo, uint32_t frameCount) override;
  bool Finish() override;
  std::string Error() const override;

 private:
  struct Encoder;
  struct Job {
    RenderedFrame frame;
    std::vector<float> sound;  // interleaved stereo; empty for a picture
  };
  VideoFile(std::string path, std::string temporary, uint32_t fps);
  bool Push(Job&& job, bool waitForRoom);
  void Run();
  void Fail(const std::string& text);

  const std::string path_, temporary_;
  const uint32_t fps_;
  std::unique_ptr<Encoder> encoder_;  // touched by the encoder thread only after Begin
  mutable std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<Job> queue_;
  size_t queuedPictures_ = 0;
  bool finishing_ = false, finished_ = false, begun_ = false;
  std::string error_;
  std::thread thread_;
};

}  // namespace Orka::Platform
