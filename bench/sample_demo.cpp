// Frames per second of the sample demo drawn headless at 1024 x 768: each
// iteration is the playback frame's work for one frame (both clears, the
// per-frame reset of the mesh stacks, the demo at the frame's time) stepping
// through "main" at 30 frames per second, without writing frames. The first
// benchmark plays the whole of "main"; the second one scene of it (its
// argument: 0 crystal, 1 bars, 2 maze, 3 finale), to show where the time
// goes. Needs the sample made by the build (build/sample); skips without it.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/sample_bench.h"

namespace {

// The sample's scenes follow each other in "main", each this long.
constexpr double kSceneSeconds = 7.68;

// Plays frames [first, first + count) of "main" in a loop; count 0 plays
// all of it.
void PlayFrames(benchmark::State& state, int first, int count) {
  Mosa::Bench::SampleBench sample(state);
  if (!sample.Ready()) return;
  Orka::Platform::GLDevice* device = sample.Device();
  if (count == 0) count = sample.Frames();
  std::vector<uint32_t> pixels;
  int frame = 0;
  for (auto _ : state) {
    sample.DrawFrame((first + frame++ % count) / 30.0);
    device->ReadBackBuffer(&pixels);  // the frame is finished inside the timing
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SampleDemoFrame(benchmark::State& state) { PlayFrames(state, 0, 0); }
BENCHMARK(BM_SampleDemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

void BM_SampleSceneFrame(benchmark::State& state) {
  const int first = static_cast<int>(std::ceil(state.range(0) * kSceneSeconds * 30.0));
  const int last = static_cast<int>(std::floor((state.range(0) + 1) * kSceneSeconds * 30.0));
  PlayFrames(state, first, last - first);
}
BENCHMARK(BM_SampleSceneFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
