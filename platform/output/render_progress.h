// RenderProgress: the progress line of an offline render on standard
// error: frame, demo time, percent of the demo's length, frames per second
// and the time left. On a terminal the line is rewritten in place; into a
// file or pipe one line is written per tenth of the length (per 10 s of
// demo time when the length is unknown). Finish writes a closing line.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Orka::Platform {

// "frame 120, 4.00 s, 13 % of 30.72 s, 61.5 frames/s, 13 s left"; without a
// length (0) the percent and the time left are left out, and without a
// measured rate (0) the rate and the time left.
std::string FormatRenderProgress(uint64_t frames, double demoTime, double length,
                                 double framesPerSecond, double secondsLeft);

class RenderProgress {
 public:
  // out: where the lines go; inPlace: a terminal (rewrite one line).
  RenderProgress(std::FILE* out, bool inPlace, uint32_t fps);
  // The length of what is rendered, in demo seconds; 0: unknown.
  void SetLength(double seconds) { length_ = seconds; }
  // frames have been rendered; the last one showed demoTime.
  void Update(uint64_t frames, double demoTime);
  // "Rendered N frames (T s of demo) in W s, R frames/s"
  void Finish(uint64_t frames);

 private:
  double Elapsed() const;
  void Show(uint64_t frames, double demoTime);

  std::FILE* out_;
  bool inPlace_;
  uint32_t fps_;
  double length_ = 0.0;
  std::chrono::steady_clock::time_point start_;
  double lastShown_ = -1.0;  // wall time (in place) or step (lines) last shown
  bool lineOpen_ = false;    // an in-place line waits for its line feed
  bool finished_ = false;
};

}  // namespace Orka::Platform
