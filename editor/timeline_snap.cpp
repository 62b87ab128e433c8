// The places a drag on the timeline snaps to, and the beats of a music.
#include "editor/timeline_snap.h"

#include <algorithm>
#include <cmath>

#include "demo/effect.h"
#include "demo/group.h"
#include "editor/music_strip.h"

namespace Mosa {

void CTimelineSnap::Collect(const CGroup& group, const IEffect* moving,
                            const std::vector<double>& beats) {
  places.clear();
  for (const EffectPtr& effect : group.effects) {
    if (!effect || effect.get() == moving) continue;
    places.push_back(effect->start);
    places.push_back(effect->end);
  }
  places.insert(places.end(), beats.begin(), beats.end());
  std::sort(places.begin(), places.end());
}

double CTimelineSnap::Snap(double t, double tolerance) const {
  const auto after = std::lower_bound(places.begin(), places.end(), t);
  double best = t, distance = tolerance;
  if (after != places.end() && std::abs(*after - t) <= distance) {
    best = *after;
    distance = std::abs(*after - t);
  }
  if (after != places.begin() && std::abs(*(after - 1) - t) <= distance) best = *(after - 1);
  return best;
}

double CTimelineSnap::SnapShift(double start, double end, double tolerance) const {
  const double byStart = Snap(start, tolerance) - start;
  const double byEnd = Snap(end, tolerance) - end;
  if (byStart == 0.0) return byEnd;
  if (byEnd == 0.0) return byStart;
  return std::abs(byStart) <= std::abs(byEnd) ? byStart : byEnd;
}

std::vector<double> BeatTimes(const MusicOverview& music, double groupStart, double groupEnd,
                              float threshold) {
  std::vector<double> beats;
  if (music.beat.size() < 2 || !(music.step > 0.0) || !(music.seconds > 0.0)) return beats;
  std::vector<double> once;  // the beats of one pass of the music
  for (size_t k = 1; k < music.beat.size(); ++k) {
    const double at = static_cast<double>(k) * music.step;
    if (at >= music.seconds) break;
    if (music.beat[k - 1] < threshold && music.beat[k] >= threshold) once.push_back(at);
  }
  if (once.empty()) return beats;
  // The stream loops past its length; a very long effect is not walked
  // further than a million beats.
  constexpr size_t kMostBeats = 1000000;
  for (double pass = groupStart; pass < groupEnd && beats.size() < kMostBeats;
       pass += music.seconds) {
    for (double at : once) {
      if (pass + at > groupEnd) break;
      beats.push_back(pass + at);
    }
  }
  return beats;
}

}  // namespace Mosa
