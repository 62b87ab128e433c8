// Mosa::BeatGridLines: where the timeline draws the sync rows as a beat
// grid. Beats are drawn while the window holds few enough of them to stay
// apart, the bars of four beats when it holds too many beats, and the rows
// between beats only when they stand far enough apart to be told from one
// another; past that nothing is drawn.
#pragma once

#include <vector>

#include "demo/sync.h"

namespace Mosa {

struct CBeatGridLines {
  std::vector<double> beats;  // times of beats (or bars), seconds
  std::vector<double> rows;   // times of rows between beats, seconds
};

// The lines in the time window [first, last] (seconds) of a timeline
// mostLines wide at most per kind (about one line every few pixels).
CBeatGridLines BeatGridLines(double first, double last, const CSyncRate& rate, double mostLines);

}  // namespace Mosa
