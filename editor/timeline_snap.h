// Snapping on the timeline: while Shift is held, an edge being dragged, or
// a box being moved, jumps to the nearest place worth lining up with when
// one is close: the edges of the group's other effects and the beats of
// its music. Without Shift drags follow the pointer exactly.
//
// A beat is a frame at which the music effect's beat value "v1" rises
// through kBeatThreshold (the value before is below it, the value at the
// frame is at least it), as the timeline's music strip computes the value
// ahead of playing (editor/music_strip.h).
#pragma once

#include <vector>

namespace Mosa {

class CGroup;
class IEffect;
struct MusicOverview;

class CTimelineSnap {
 public:
  // The beat value "v1" reaches about 4 while the music sounds and decays
  // by a fifth a frame; half of that marks a rise worth a beat.
  static constexpr float kBeatThreshold = 2.0f;
  // How close, in picture widths (about 6 pixels at 1024), a place must be
  // to catch the pointer.
  static constexpr float kCatchDistance = 0.006f;

  // The places of group's effects other than moving (their starts and
  // ends), and the beats given.
  void Collect(const CGroup& group, const IEffect* moving, const std::vector<double>& beats);
  // The place nearest to t no farther than tolerance seconds away, or t.
  double Snap(double t, double tolerance) const;
  // For a box from start to end moved together: the shift (added to both)
  // that puts the edge nearer to a place onto it, 0 when neither is within
  // tolerance.
  double SnapShift(double start, double end, double tolerance) const;

  std::vector<double> places;  // sorted
};

// The beats of music played from groupStart to groupEnd of the group's
// time (looping as the stream does past the music's length), in order.
std::vector<double> BeatTimes(const MusicOverview& music, double groupStart, double groupEnd,
                              float threshold = CTimelineSnap::kBeatThreshold);

}  // namespace Mosa
