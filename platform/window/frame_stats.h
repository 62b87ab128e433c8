// The frame statistics a framework reports (Framework::GetFrameStats):
// frames per second over half-second spans, with the back buffer's size and
// format, "30.00 fps (1024x768), X8R8G8B8". Shared by the desktop and the
// web framework.
#pragma once

#include <cstdint>
#include <string>

#include "platform/device.h"

namespace Orka::Platform {

// "30.00 fps (1024x768), X8R8G8B8"
std::string FormatFrameStats(double framesPerSecond, const SurfaceDesc& backBuffer);

class FrameRateCounter {
 public:
  static constexpr double kInterval = 0.5;  // seconds a rate is measured over

  // A frame shown at time (seconds); the first one starts the count. True,
  // with *framesPerSecond set, when a span of kInterval or more has ended.
  bool Count(double time, double* framesPerSecond);

 private:
  bool started_ = false;
  double since_ = 0.0;
  uint64_t frames_ = 0;
};

}  // namespace Orka::Platform
