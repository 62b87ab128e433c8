// Cost of one group render of 1000 effects that are all in their window and
// do nothing themselves: the selection, the eight layer passes and the post
// pass.
#include <benchmark/benchmark.h>

#include "demo/group.h"

namespace {

class CNullEffect : public Mosa::CEffect<CNullEffect> {
 public:
  static constexpr const char* kClassName = "Mosa::CNullEffect";
};

void BM_GroupRender1000InWindow(benchmark::State& state) {
  Mosa::CGroup group("bench");
  for (int i = 0; i < 1000; ++i) {
    auto* effect = new CNullEffect;
    effect->start = 0.0;
    effect->end = 100.0;
    effect->layer = i % Mosa::CGroup::kLayerCount;
    group.effects.emplace_back(effect);
  }
  double t = 0.0;
  for (auto _ : state) {
    group.Render(t);
    t += 1.0 / 60.0;
    if (t > 100.0) t = 0.0;
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GroupRender1000InWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
