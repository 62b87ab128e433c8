// CBeatDetector: the music effect's beat value. Once a frame it takes the
// magnitude of one band of the music's spectrum, keeps it in a history of
// the last 300 frames, and turns it into a decaying beat value: a frame
// whose band is louder than five times the reference adds one, and every
// frame the value falls to four fifths. The reference is the history's mean
// on the frame the history wraps, and 0 on every other frame.
//
// The music effect runs it on what plays now; the editor's timeline runs
// it over a whole music file at a fixed step to draw the beat ahead of
// playing it. Both go through Step, so both see the same value.
#pragma once

#include <array>
#include <cstdint>

namespace Mosa {

class CBeatDetector {
 public:
  // Frames of spectrum history whose mean is the beat reference.
  static constexpr int kHistoryLength = 300;
  // The spectrum band read every frame (of 0..255).
  static constexpr uint32_t kBand = 200;

  // One frame with the band's magnitude; returns the new beat value.
  float Step(float band);

  std::array<float, kHistoryLength> history{};
  int historyIndex = 0;      // where the next value goes, 0..299
  float accumulator = 0.0f;  // the beat value
};

}  // namespace Mosa
