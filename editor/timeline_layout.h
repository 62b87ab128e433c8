// Where the timeline puts effects that share a layer, and where new ones go.
//
// Effects of one layer whose windows overlap would hide each other in the
// layer's row. They are laid out in lanes instead: a run of overlapping
// effects (a cluster) divides the row's height into as many lanes as it
// needs at most at one time, and each effect takes the first lane free at
// its start. An effect that overlaps nothing keeps the whole row. The
// rows themselves never move, so a click lands on the same layer whatever
// the lanes.
//
// Also here: the first layer free over a span (for effects made without a
// place, such as "Create") and the next free effect name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Mosa {

class CGroup;
class IEffect;

// An effect's place in its layer's row.
struct TimelineLane {
  int lane = 0;   // 0 at the row's top
  int lanes = 1;  // lanes of its cluster; 1: the whole row
  bool operator==(const TimelineLane&) const = default;
};

// One effect's window and layer, as the layout reads it.
struct TimelineSpan {
  double start = 0.0, end = 0.0;
  int32_t layer = 0;
};

// The lanes of spans[k], for every k. Windows that only touch (one ends
// where the other starts) do not overlap; a window whose end lies before
// its start counts as the instant at its start.
std::vector<TimelineLane> LayOutLanes(const std::vector<TimelineSpan>& spans);

// Whether no effect of group other than except on layer overlaps
// [start, end] (windows that only touch do not).
bool LayerFreeOver(const CGroup& group, int layer, double start, double end,
                   const IEffect* except = nullptr);

// The first layer, 0 to 7, on which no effect of group other than except
// overlaps [start, end]; -1 when every layer has one.
int FirstFreeLayer(const CGroup& group, double start, double end,
                   const IEffect* except = nullptr);

// wanted when no object holds it (EffectNameTaken); otherwise wanted
// without its trailing digits followed by 1, 2, ...: the first such name
// that is free ("MyEffect", "MyEffect1", "MyEffect2"; "Cube7" taken gives
// "Cube1" if free). An empty wanted counts as "IEffect".
std::string FreeEffectName(const std::string& wanted);
// stem followed by the first number from first on that makes a name no
// object holds ("IEffect0", "IEffect1", ...).
std::string FirstFreeNumberedName(const std::string& stem, unsigned long long first);

}  // namespace Mosa
