// The playback overlay: frame timing and the box's drawing.
#include "editor/playback_overlay.h"

#include <cstdio>
#include <numeric>

#include "controls/control_drawing.h"
#include "platform/services.h"

namespace Mosa {

// The first call only records the time, as there is no earlier frame to measure from.
void CPlaybackOverlay::Tick() {
  const uint32_t now = Orka::Platform::GetTimer().Milliseconds();
  if (started_) {
    // Unsigned difference: the timer wraps at 2^32 ms.
    frameMilliseconds_[next_] = now - lastMilliseconds_;
    // Once the array is full, the index wraps from 31 to 0 and the oldest frame is overwritten.
    next_ = (next_ + 1) % kFrames;
    if (kept_ < kFrames) ++kept_;
  }
  started_ = true;
  lastMilliseconds_ = now;
}

// Slots fill from 0 up, so the first kept_ entries are the valid ones, and their order does not
// matter to a mean: 16, 17 and 17 give 50 / 3, about 16.7.
double CPlaybackOverlay::FrameMilliseconds() const {
  if (kept_ == 0) return 0.0;
  const uint64_t sum =
      std::accumulate(frameMilliseconds_.begin(), frameMilliseconds_.begin() + kept_, uint64_t{0});
  return static_cast<double>(sum) / static_cast<double>(kept_);
}

double CPlaybackOverlay::FramesPerSecond() const {
  const double milliseconds = FrameMilliseconds();
  // Frames that all fall within one timer millisecond have a mean of 0, which must not become a
  // divisor.
  return milliseconds > 0.0 ? 1000.0 / milliseconds : 0.0;
}

std::string CPlaybackOverlay::TimeLine(double demoTime, bool paused) const {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f s%s", demoTime, paused ? "  paused" : "");
  return text;
}

std::string CPlaybackOverlay::FrameLine() const {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f fps  %.1f ms", FramesPerSecond(), FrameMilliseconds());
  return text;
}

void CPlaybackOverlay::Draw(double demoTime, bool paused) const {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!visible || !engine || !engine->GetDevice()) return;
  Orka::App::CControlDrawingScope scope;
  engine->SetTexture(nullptr);
  engine->DrawScreenRect(kBox, kBoxColor);
  // Halfway down the box, at 0.036: the time line takes 0.006 to 0.036, the frame line the rest.
  const float middle = (kBox.top + kBox.bottom) * 0.5f;
  engine->DrawText({kBox.left, kBox.right, kBox.top, middle}, TimeLine(demoTime, paused),
                   kTextColor);
  engine->DrawText({kBox.left, kBox.right, middle, kBox.bottom}, FrameLine(), kTextColor);
}

}  // namespace Mosa
