// Mosa::CCostStrip: what a group costs along its own time axis, gathered
// from the profiled frames of the playing preview, drawn as a thin heat
// strip at the top of the timeline's ruler, above the time labels.
//
// A frame's cost is the larger of the CPU and the GPU time of the group it
// rendered (the two run side by side, so the larger one bounds the frame
// rate). Costs are kept per group in buckets of kBucketSeconds of group
// time; a bucket holds a running mean that leans to recent frames, so that
// an edit shows after the preview has played the place again. Colours run
// from cool blue (no time) over cyan, green and yellow to red at
// kHotUs and above (a frame that misses a 60 Hz display); times no frame
// has fallen in yet stay light grey.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "demo/effect_profiler.h"
#include "engine/zef.h"

namespace Mosa {

class CGroupEditorPanel;

class CCostStrip : public IProfileSink {
 public:
  static constexpr double kBucketSeconds = 0.05;
  static constexpr double kHotUs = 16600.0;
  // The band's distance from the ruler's top edge (inside the timeline's
  // frame) and its height (above the time labels).
  static constexpr float kInset = 0.0067f;
  static constexpr float kHeight = 0.005f;
  // Columns across the timeline.
  static constexpr int kColumns = 256;
  // Where no frame has fallen yet: light grey on the ruler's white.
  static constexpr Orka::Platform::Color kEmptyColor = 0xFFC0C0C0;

  void OnProfiledFrame(const ProfileFrame& frame) override;
  // The cost (microseconds) of group over [t0, t1): the mean of the buckets
  // there, or of the one bucket holding the middle of a narrower span;
  // negative when no frame fell in them.
  double CostOver(const std::string& group, double t0, double t1) const;
  bool HasCosts(const std::string& group) const { return groups_.count(group) != 0; }
  void Clear() {
    groups_.clear();
    lastTimes_.clear();
  }

  // The band above the ruler of the timeline strip panel (whose top edge
  // is the ruler's lower edge), as wide as the strip.
  static Orka::Zef::CRect Band(const CGroupEditorPanel& panel);
  static Orka::Platform::Color ColorOf(double us);
  // Draws the strip of the panel's group along its visible time window;
  // nothing when that group has no costs yet.
  void Draw(const CGroupEditorPanel& panel) const;

 private:
  struct Bucket {
    double cost = 0.0;  // running mean, microseconds
    bool seen = false;
  };
  std::map<std::string, std::vector<Bucket>> groups_;
  std::map<std::string, double> lastTimes_;  // of each group's latest frame
};

}  // namespace Mosa
