// Lanes of overlapping effects, free layers and free names.
#include "editor/timeline_layout.h"

#include <algorithm>
#include <map>

#include "demo/demo.h"
#include "demo/effect.h"
#include "demo/group.h"

namespace Mosa {

namespace {

double EndOf(const TimelineSpan& span) { return std::max(span.start, span.end); }

bool Overlaps(double start1, double end1, double start2, double end2) {
  return start1 < end2 && start2 < end1;
}

}  // namespace

std::vector<TimelineLane> LayOutLanes(const std::vector<TimelineSpan>& spans) {
  std::vector<TimelineLane> lanes(spans.size());
  std::map<int32_t, std::vector<size_t>> byLayer;
  for (size_t k = 0; k < spans.size(); ++k) byLayer[spans[k].layer].push_back(k);

  for (auto& [layer, members] : byLayer) {
    std::stable_sort(members.begin(), members.end(), [&](size_t a, size_t b) {
      return spans[a].start < spans[b].start;
    });
    // laneEnds[j]: where lane j of the open cluster is free again.
    std::vector<double> laneEnds;
    std::vector<size_t> cluster;
    double clusterEnd = 0.0;
    const auto closeCluster = [&] {
      const int count = static_cast<int>(laneEnds.size());
      for (size_t k : cluster) lanes[k].lanes = count;
      cluster.clear();
      laneEnds.clear();
    };
    for (size_t k : members) {
      const double start = spans[k].start, end = EndOf(spans[k]);
      if (!cluster.empty() && !(start < clusterEnd)) closeCluster();
      if (cluster.empty()) clusterEnd = end;
      size_t lane = 0;
      while (lane < laneEnds.size() && laneEnds[lane] > start) ++lane;
      if (lane == laneEnds.size())
        laneEnds.push_back(end);
      else
        laneEnds[lane] = end;
      lanes[k].lane = static_cast<int>(lane);
      cluster.push_back(k);
      clusterEnd = std::max(clusterEnd, end);
    }
    closeCluster();
  }
  return lanes;
}

bool LayerFreeOver(const CGroup& group, int layer, double start, double end,
                   const IEffect* except) {
  end = std::max(start, end);
  return std::none_of(group.effects.begin(), group.effects.end(), [&](const EffectPtr& effect) {
    return effect && effect.get() != except && effect->layer == layer &&
           Overlaps(start, end, effect->start, std::max(effect->start, effect->end));
  });
}

int FirstFreeLayer(const CGroup& group, double start, double end, const IEffect* except) {
  for (int layer = 0; layer < CGroup::kLayerCount; ++layer) {
    if (LayerFreeOver(group, layer, start, end, except)) return layer;
  }
  return -1;
}

std::string FreeEffectName(const std::string& wanted) {
  const std::string name = wanted.empty() ? "IEffect" : wanted;
  if (!EffectNameTaken(name)) return name;
  std::string stem = name;
  while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
  if (stem.empty()) stem = "IEffect";
  return FirstFreeNumberedName(stem, 1);
}

std::string FirstFreeNumberedName(const std::string& stem, unsigned long long first) {
  for (unsigned long long n = first;; ++n) {
    std::string candidate = stem + std::to_string(n);
    if (!EffectNameTaken(candidate)) return candidate;
  }
}

}  // namespace Mosa
