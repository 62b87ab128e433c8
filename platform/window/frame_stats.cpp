// Frame rates over half-second spans and their text.
#include "platform/window/frame_stats.h"

#include <cstdio>

namespace Orka::Platform {

namespace {

const char* FormatName(Format format) {
  switch (format) {
    case Format::kA8R8G8B8: return "A8R8G8B8";
    case Format::kX8R8G8B8: return "X8R8G8B8";
    case Format::kUnknown: break;
  }
  return "UNKNOWN";
}

}  // namespace

std::string FormatFrameStats(double framesPerSecond, const SurfaceDesc& backBuffer) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2f fps (%ux%u), %s", framesPerSecond, backBuffer.width,
                backBuffer.height, FormatName(backBuffer.format));
  return text;
}

bool FrameRateCounter::Count(double time, double* framesPerSecond) {
  if (!started_) {
    started_ = true;
    since_ = time;
    frames_ = 0;
    return false;
  }
  ++frames_;
  const double span = time - since_;
  if (span < kInterval) return false;
  *framesPerSecond = static_cast<double>(frames_) / span;
  since_ = time;
  frames_ = 0;
  return true;
}

}  // namespace Orka::Platform
