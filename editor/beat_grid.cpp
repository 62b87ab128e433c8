// The beat grid's lines.
#include "editor/beat_grid.h"

#include <cmath>

namespace Mosa {

namespace {

// Multiples of step in [first, last]; none when there would be more than
// most of them.
bool Multiples(double first, double last, double step, double most, std::vector<double>* out,
               long long skipEvery = 0) {
  if (!(step > 0.0) || !std::isfinite(first) || !std::isfinite(last) || last < first) return false;
  const double from = std::ceil(std::max(0.0, first) / step);
  const double to = std::floor(last / step);
  if (to < from) return true;
  if (to - from + 1.0 > most) return false;
  for (long long i = static_cast<long long>(from); i <= static_cast<long long>(to); ++i) {
    if (skipEvery > 0 && i % skipEvery == 0) continue;
    out->push_back(static_cast<double>(i) * step);
  }
  return true;
}

}  // namespace

CBeatGridLines BeatGridLines(double first, double last, const CSyncRate& rate, double mostLines) {
  CBeatGridLines lines;
  const double beat = 60.0 / rate.bpm;
  if (!Multiples(first, last, beat, mostLines, &lines.beats)) {
    lines.beats.clear();
    if (!Multiples(first, last, 4.0 * beat, mostLines, &lines.beats)) lines.beats.clear();
    return lines;
  }
  // The rows between the beats, while they stand apart.
  if (rate.rowsPerBeat > 1 &&
      !Multiples(first, last, beat / rate.rowsPerBeat, mostLines, &lines.rows, rate.rowsPerBeat))
    lines.rows.clear();
  return lines;
}

}  // namespace Mosa
