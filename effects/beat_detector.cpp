// The beat value: band history, the reference on wrap frames, the decay.
#include "effects/beat_detector.h"

namespace Mosa {

namespace {

constexpr float kDecay = 0.8f;
// A band value above this many times the reference counts as a beat.
constexpr float kBeatFactor = 5.0f;
// 1/300 in single precision.
constexpr float kInverseHistoryLength = 0.0033333334f;

}  // namespace

float CBeatDetector::Step(float band) {
  history[historyIndex] = band;
  bool wrapFrame = false;
  if (++historyIndex == kHistoryLength) {
    historyIndex = 0;
    wrapFrame = true;
  }
  // The reference is the mean of the history on the frame the history
  // wraps, and 0 on every other frame.
  float reference = 0.0f;
  if (wrapFrame) {
    float sum = 0.0f;
    for (float stored : history) sum += stored;
    reference = sum * kInverseHistoryLength;
  }

  if (band > kBeatFactor * reference)
    accumulator = (accumulator + 1.0f) * kDecay;
  else
    accumulator = accumulator * kDecay;
  return accumulator;
}

}  // namespace Mosa
