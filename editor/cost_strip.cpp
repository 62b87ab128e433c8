// The timeline's cost strip: gathering the costs and drawing them.
#include "editor/cost_strip.h"

#include <algorithm>
#include <cmath>

#include "demo/group.h"
#include "editor/group_editor.h"
#include "editor/group_editor_panel.h"

namespace Mosa {

namespace {

// Buckets beyond this (about 14 hours of group time) are not kept.
constexpr size_t kMostBuckets = size_t{1} << 20;
// The weight of a new frame in its bucket's running mean.
constexpr double kNewWeight = 0.3;
// A frame stands for the group time since the frame before it, up to this
// long; a longer step is a seek, not a slow frame.
constexpr double kLongestFrameSeconds = 0.5;

struct Stop {
  double at;
  uint32_t rgb;
};
constexpr Stop kRamp[] = {
    {0.0, 0x2050FF}, {0.25, 0x00C8E8}, {0.5, 0x30D040}, {0.75, 0xFFE000}, {1.0, 0xFF2000},
};

uint32_t Mix(uint32_t a, uint32_t b, double f) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * f)) << shift;
  }
  return out;
}

}  // namespace

void CCostStrip::OnProfiledFrame(const ProfileFrame& frame) {
  // The editor times one group a frame: the first row is that group's.
  if (frame.rows.empty() || !frame.rows.front().IsGroup()) return;
  const ProfileRow& group = frame.rows.front();
  if (!(frame.demoTime >= 0.0)) return;
  const double index = std::floor(frame.demoTime / kBucketSeconds);
  if (!(index < static_cast<double>(kMostBuckets))) return;
  const std::string& name = group.subject->group;
  std::vector<Bucket>& buckets = groups_[name];
  const size_t at = static_cast<size_t>(index);
  // Frames slower than a bucket cover the buckets since the last frame too,
  // so a slow preview leaves no unplayed gaps behind it.
  size_t from = at;
  const auto last = lastTimes_.find(name);
  if (last != lastTimes_.end()) {
    const double step = frame.demoTime - last->second;
    if (step > 0.0 && step <= kLongestFrameSeconds)
      from = std::min(at, static_cast<size_t>(std::floor(last->second / kBucketSeconds)) + 1);
  }
  lastTimes_[name] = frame.demoTime;
  if (buckets.size() <= at) buckets.resize(at + 1);
  const double cost = std::max(group.CpuUs(), group.gpuUs);
  for (size_t k = from; k <= at; ++k) {
    Bucket& bucket = buckets[k];
    bucket.cost = bucket.seen ? bucket.cost + (cost - bucket.cost) * kNewWeight : cost;
    bucket.seen = true;
  }
}

double CCostStrip::CostOver(const std::string& group, double t0, double t1) const {
  const auto found = groups_.find(group);
  if (found == groups_.end() || !(t1 > t0) || t1 <= 0.0) return -1.0;
  const std::vector<Bucket>& buckets = found->second;
  const double end = static_cast<double>(buckets.size());
  double first = std::floor(std::max(t0, 0.0) / kBucketSeconds);
  double last = std::ceil(t1 / kBucketSeconds) - 1.0;
  if (last - first < 1.0) first = last = std::floor((t0 + t1) * 0.5 / kBucketSeconds);
  if (!(first < end) || last < 0.0) return -1.0;
  last = std::min(last, end - 1.0);
  double sum = 0.0;
  int seen = 0;
  for (size_t i = static_cast<size_t>(std::max(first, 0.0)); i <= static_cast<size_t>(last); ++i) {
    if (!buckets[i].seen) continue;
    sum += buckets[i].cost;
    ++seen;
  }
  return seen ? sum / seen : -1.0;
}

Orka::Zef::CRect CCostStrip::Band(const CGroupEditorPanel& panel) {
  const float rulerTop = panel.top - CGroupEditor::kRulerHeight;
  return Orka::Zef::CRect{panel.left, panel.right, rulerTop + kInset, rulerTop + kInset + kHeight};
}

Orka::Platform::Color CCostStrip::ColorOf(double us) {
  const double f = std::clamp(us / kHotUs, 0.0, 1.0);
  for (size_t i = 1; i < std::size(kRamp); ++i) {
    if (f <= kRamp[i].at) {
      const double within = (f - kRamp[i - 1].at) / (kRamp[i].at - kRamp[i - 1].at);
      return 0xFF000000u | Mix(kRamp[i - 1].rgb, kRamp[i].rgb, within);
    }
  }
  return 0xFF000000u | kRamp[std::size(kRamp) - 1].rgb;
}

void CCostStrip::Draw(const CGroupEditorPanel& panel) const {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine || !panel.group || !HasCosts(panel.group->name)) return;
  const Orka::Zef::CRect band = Band(panel);
  engine->SetTexture(nullptr);
  engine->DrawScreenRect(band, kEmptyColor);
  const float width = (band.right - band.left) / kColumns;
  // Neighbouring columns of one colour are drawn as one rectangle.
  float runStart = band.left;
  Orka::Platform::Color runColor = 0;
  bool inRun = false;
  for (int column = 0; column <= kColumns; ++column) {
    const float x = column < kColumns ? band.left + width * column : band.right;
    bool has = false;
    Orka::Platform::Color color = 0;
    if (column < kColumns) {
      const double cost = CostOver(panel.group->name, panel.XToTime(x), panel.XToTime(x + width));
      has = cost >= 0.0;
      if (has) color = ColorOf(cost);
    }
    if (inRun && (!has || color != runColor)) {
      engine->DrawScreenRect(Orka::Zef::CRect{runStart, x, band.top, band.bottom}, runColor);
      inRun = false;
    }
    if (has && !inRun) {
      runStart = x;
      runColor = color;
      inRun = true;
    }
  }
}

}  // namespace Mosa
