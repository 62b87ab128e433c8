// PngSequence: the frames of an offline render as FOLDER/frame_00000.png,
// frame_00001.png, ..., encoded by a pool of threads behind a bounded queue.
// The pictures are the same as written one by one on the render thread
// (PNG: zlib level 1, no row filter; see PngWriteOptions::Fast).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/output/frame_sink.h"

namespace Orka::Platform {

// The name of frame k in a render folder: "frame_00042.png".
std::string OfflineFrameName(uint64_t frame);

// Removes the frame_*.png files of an earlier render from the folder;
// returns how many went (or could not go: *failed).
uint64_t RemoveRenderedFrames(const std::string& folder, uint64_t* failed);

// A pool size for encoding beside a renderer that uses the other cores.
unsigned DefaultEncoderThreads();

class PngSequence final : public FrameSink {
 public:
  // threads encoders (at least 1), at most queueDepth frames waiting.
  PngSequence(std::string folder, unsigned threads, size_t queueDepth);
  ~PngSequence() override;
  PngSequence(const PngSequence&) = delete;
  PngSequence& operator=(const PngSequence&) = delete;

  bool Write(RenderedFrame&& frame) override;
  bool Finish() override;
  std::string Error() const override;

 private:
  void Encode();

  const std::string folder_;
  const size_t queueDepth_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;  // a frame queued, or finishing
  std::condition_variable room_;   // the queue has room
  std::deque<RenderedFrame> queue_;
  bool finishing_ = false;
  std::string error_;  // the first failure
  std::vector<std::thread> encoders_;
};

}  // namespace Orka::Platform
