// The playback keys: what each one asks for, and where a seek lands.
#include "editor/playback_keys.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/window_message.h"

namespace Mosa {

namespace VK = Orka::Platform::VK;

// The upper clamp runs before the lower one, so 0 has the last word: time 95, seconds 10 and end
// 100 land at 100, while time 0.4 and seconds -1 give -0.6 and land at 0.
double CPlaybackAction::SeekTarget(double time, double end) const {
  double target = absolute ? seconds : time + seconds;
  if (std::isfinite(end) && end > 0.0) target = std::min(target, end);
  return std::max(target, 0.0);
}

CPlaybackAction CPlaybackKeys::OnKeyDown(int key) {
  using Kind = CPlaybackAction::Kind;
  const double step = shiftDown_ ? kShiftStep : kStep;
  switch (key) {
    case VK::kShift: shiftDown_ = true; break;
    case VK::kSpace:
      // The exchange sets the flag and returns its old value, so a repeat falls through to the
      // empty action below.
      if (std::exchange(spaceDown_, true)) break;  // a repeat
      return {Kind::kTogglePause};
    case VK::kLeft: return {Kind::kSeek, -step};
    case VK::kRight: return {Kind::kSeek, step};
    case VK::kHome: return {Kind::kSeek, 0.0, true};
    case VK::kF1:
      if (std::exchange(f1Down_, true)) break;
      return {Kind::kToggleOverlay};
    default: break;
  }
  return {};
}

// Without these resets Space and F1 would toggle only once.
void CPlaybackKeys::OnKeyUp(int key) {
  if (key == VK::kShift) shiftDown_ = false;
  if (key == VK::kSpace) spaceDown_ = false;
  if (key == VK::kF1) f1Down_ = false;
}

}  // namespace Mosa
