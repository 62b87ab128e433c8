// Frames per second of the sample demo drawn headless at 1024 x 768: each
// iteration is the playback frame's work for one frame (both clears, the
// per-frame reset of the mesh stacks, the demo at the frame's time) stepping
// through the whole of "main" at 30 frames per second, without writing
// frames. Needs the sample made by the build (build/sample); skips without it.
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/sample_bench.h"

namespace {

void BM_SampleDemoFrame(benchmark::State& state) {
  Mosa::Bench::SampleBench sample(state);
  if (!sample.Ready()) return;
  Orka::Platform::GLDevice* device = sample.Device();
  const int frames = sample.Frames();
  int frame = 0;
  for (auto _ : state) {
    sample.DrawFrame((frame++ % frames) / 30.0);
    std::vector<uint32_t> pixels;
    device->ReadBackBuffer(&pixels);  // the frame is finished inside the timing
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SampleDemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace
