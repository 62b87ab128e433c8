// Mosa::CPreviewClock: the demo clock of the timeline's preview and of the
// player. The clock follows the wall clock (the system millisecond timer)
// whenever Advance is called, once a frame; the preview time is clock -
// offset while playing and a stored time while paused. Play and Pause
// switch between the two without a jump; Seek moves the preview time in
// either state. The clock counts whole milliseconds, so that a clock that
// was never paused or moved reads exactly the milliseconds passed, as a
// fixed-step render's frames expect.
#pragma once

#include <cstdint>

namespace Mosa {

class CPreviewClock {
 public:
  // Reads the millisecond timer and moves previewClock on by the time passed
  // since the previous Advance (nothing on the first call, which only starts
  // the clock). Returns the preview time.
  double Advance();
  // Starts playing from the paused time.
  void Play();
  // Stops at the time reached.
  void Pause();
  // The preview time becomes t, playing or not.
  void Seek(double t);
  // previewClock - previewOffset while playing, pausedTime while paused.
  double PreviewTime() const;
  bool IsPlaying() const { return playing; }

  double previewClock = 0.0;   // seconds of wall clock seen by Advance
  double previewOffset = 0.0;  // clock value at preview time 0 while playing
  double pausedTime = 0.0;     // preview time while paused
  bool playing = false;

 private:
  bool started_ = false;
  uint32_t lastMilliseconds_ = 0;
  uint64_t elapsedMilliseconds_ = 0;  // what previewClock shows
};

}  // namespace Mosa
