// Mosa::CPlaybackOverlay: the box that F1 shows over the picture's top right
// corner (where the editor's panels leave the picture free), in the player
// and the editor alike: the demo time (and whether
// playback is paused), the frame rate and the frame time. The frame figures
// are the mean over the last frames, measured on the millisecond timer
// that the demo clock reads too, so a fixed-step render shows its own step.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/zef.h"

namespace Mosa {

class CPlaybackOverlay {
 public:
  // Frames the mean is taken over.
  static constexpr size_t kFrames = 32;
  // Where the box lies, a fraction of the picture.
  static constexpr Orka::Zef::CRect kBox{0.775f, 0.995f, 0.006f, 0.066f};
  static constexpr Orka::Platform::Color kBoxColor = 0x00000000;
  static constexpr Orka::Platform::Color kTextColor = 0xFFFFFFFF;

  // Once a frame, shown or not: reads the timer and keeps the time since
  // the previous frame.
  void Tick();
  // Frames per second and milliseconds per frame over the kept frames; 0
  // before two frames were seen.
  double FramesPerSecond() const;
  double FrameMilliseconds() const;

  // The box's two lines: "12.34 s" (with "  paused"), "59.9 fps  16.7 ms".
  std::string TimeLine(double demoTime, bool paused) const;
  std::string FrameLine() const;
  // Draws the box with its lines over whatever is drawn, in the state
  // controls draw in; nothing when hidden or without a device.
  void Draw(double demoTime, bool paused) const;

  bool visible = false;

 private:
  std::array<uint32_t, kFrames> frameMilliseconds_{};
  size_t kept_ = 0;  // how many of them hold a frame
  size_t next_ = 0;  // where the next one goes
  bool started_ = false;
  uint32_t lastMilliseconds_ = 0;
};

}  // namespace Mosa
