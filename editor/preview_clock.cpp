// The preview clock: the wall clock read once a frame, and the play, pause
// and seek rules that turn it into the preview time.
#include "editor/preview_clock.h"

#include "platform/services.h"

namespace Mosa {

double CPreviewClock::Advance() {
  const uint32_t now = Orka::Platform::GetTimer().Milliseconds();
  if (started_) {
    // Unsigned difference: the timer wraps at 2^32 ms, the clock does not.
    elapsedMilliseconds_ += static_cast<uint32_t>(now - lastMilliseconds_);
    previewClock = static_cast<double>(elapsedMilliseconds_) * 0.001;
  }
  started_ = true;
  lastMilliseconds_ = now;
  return PreviewTime();
}

void CPreviewClock::Play() {
  previewOffset = previewClock - pausedTime;
  playing = true;
}

void CPreviewClock::Pause() {
  pausedTime = previewClock - previewOffset;
  playing = false;
}

void CPreviewClock::Seek(double t) {
  if (playing) {
    previewOffset = previewClock - t;
  } else {
    pausedTime = t;
  }
}

double CPreviewClock::PreviewTime() const {
  return playing ? previewClock - previewOffset : pausedTime;
}

}  // namespace Mosa
