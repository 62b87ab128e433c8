// FrameSink: where the frames of an offline render go (a folder of PNG
// files, a video file). Frames arrive as the device reads them back and are
// encoded off the render thread; Write waits only while the sink's queue is
// full, so rendering and encoding overlap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orka::Platform {

// One rendered frame as GL reads it back: bottom row first, ARGB words
// (BGRA bytes), alpha undefined (the back buffer is X8R8G8B8).
struct RenderedFrame {
  uint64_t index = 0;  // 0 for the first frame of the output
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> bottomUpArgb;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Before the first frame and the first sound: the size of the pictures.
  // False (Error() says why) when the sink cannot take them.
  virtual bool Begin(uint32_t /*width*/, uint32_t /*height*/) { return true; }
  // Takes the frame. False once any frame could not be written (Error()
  // says which); later frames are then dropped.
  virtual bool Write(RenderedFrame&& frame) = 0;
  // Writes everything queued and ends the encoder threads. False when
  // anything failed. Safe to call more than once.
  virtual bool Finish() = 0;
  virtual std::string Error() const = 0;
};

}  // namespace Orka::Platform
