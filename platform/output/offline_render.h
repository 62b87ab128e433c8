// OfflineRender: everything a fixed-step render adds to the frame loop.
//
// While it runs, the process-wide timer reads the output frame's time
// (frame k of the output reads floor(k * 1000 / fps) ms), the music plays
// on a null output stepped one frame at a time (OfflineAudio) and every
// frame is read back through pixel-buffer objects and handed to a sink
// that encodes it on threads of its own: a folder of PNG files with the
// sound track as audio.wav beside them, or one MP4 file (VideoFile).
//
// A frame the program marks as omitted (its load frame, which only warms
// everything up) is neither written nor counted: the clock and the sound
// stay where they are, so the output starts with the demo's first frame.
//
// Finish writes what is still queued; it runs at shutdown, and from an
// exit hook when the program ends itself in the middle of a frame (the
// player does so at the end of the demo).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/output/frame_sink.h"
#include "platform/services.h"

namespace Orka::Platform {

class GLDevice;
class OfflineAudio;
class RenderProgress;

// The timer value of frame k at a fixed frame rate: floor(k * 1000 / fps)
// ms, wrapping at 2^32 like the system timer.
uint32_t FixedStepMilliseconds(uint64_t frame, uint32_t fps);

struct OfflineRenderSettings {
  std::string folder;       // frames and audio.wav go here, or
  std::string captureFile;  // one MP4 file with pictures and sound
  uint32_t fps = 0;
  bool showProgress = true;  // the progress line on standard error
};

class OfflineRender {
 public:
  OfflineRender();
  ~OfflineRender();
  OfflineRender(const OfflineRender&) = delete;
  OfflineRender& operator=(const OfflineRender&) = delete;

  // Makes the folder (frames of an earlier render in it are removed, and
  // the removal is reported) or prepares the capture file, installs the
  // fixed-step timer and starts the sound track. False with *error when the
  // output cannot be written; one render runs at a time.
  bool Start(const OfflineRenderSettings& settings, std::string* error);

  // Before the frame is rendered: the timer shows its time.
  void BeginFrame();
  // The frame being rendered is not part of the output.
  void OmitFrame() { omitted_ = true; }
  // The length of what will be rendered (demo seconds), for the progress.
  void SetLength(double seconds);
  // After the frame is rendered: queues its read-back and hands the frame
  // before it to the sink; steps the sound. False (Error() says why) when a
  // frame could not be read or written.
  bool EndFrame(GLDevice* device);

  // Frames of the output so far (omitted ones do not count).
  uint64_t Frames() const { return frames_; }
  // The time of the frame about to be rendered, in seconds.
  double FrameTime() const;

  // Writes the frames still queued, finishes the sink and the sound track
  // and puts the previous timer back. False when anything was lost. Safe
  // to call more than once.
  bool Finish();
  std::string Error() const { return error_; }

 private:
  class StepTimer;
  static bool FinishOnExit();
  bool StartFolder(std::string* error);
  bool StartCapture(std::string* error);
  bool CollectOne();
  void Fail(const std::string& text);

  OfflineRenderSettings settings_;
  std::unique_ptr<StepTimer> timer_;
  Timer* previousTimer_ = nullptr;
  std::unique_ptr<OfflineAudio> audio_;
  std::unique_ptr<FrameSink> sink_;
  std::unique_ptr<RenderProgress> progress_;
  GLDevice* device_ = nullptr;  // of the frames in flight
  uint64_t frames_ = 0;         // frames rendered into the output
  uint64_t collected_ = 0;      // frames handed to the sink
  bool omitted_ = false;
  bool running_ = false;
  bool failed_ = false;
  std::string error_;
};

}  // namespace Orka::Platform
