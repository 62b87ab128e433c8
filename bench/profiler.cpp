// What profiling costs. A group render of 1000 effects that do nothing
// (the selection, the layer passes, the post pass) without a profiler,
// profiled on the CPU only, and profiled with GL timestamp queries on a
// headless device; and the sample demo's frames (headless, 1024 x 768,
// read back; one a second of "main") without and with the profiler and its
// GPU stamps. Every profiled
// frame is handed to a sink that keeps nothing, as the CSV file's would be.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/sample_bench.h"
#include "demo/effect_profiler.h"
#include "demo/group.h"
#include "tests/support/headless_engine.h"

namespace {

class CNullEffect : public Mosa::CEffect<CNullEffect> {
 public:
  static constexpr const char* kClassName = "Mosa::CNullEffect";
};

class CountingSink : public Mosa::IProfileSink {
 public:
  void OnProfiledFrame(const Mosa::ProfileFrame& frame) override { rows += frame.rows.size(); }
  size_t rows = 0;
};

enum Mode { kOff = 0, kCpu = 1, kCpuAndGpu = 2 };

// Arg: the mode.
void BM_GroupRender1000Profiled(benchmark::State& state) {
  const Mode mode = static_cast<Mode>(state.range(0));
  Orka::Testing::HeadlessEngine gl;
  Orka::Platform::GpuTimestamps* gpu = nullptr;
  if (mode == kCpuAndGpu) {
    if (!gl.Start(1024, 768)) {
      state.SkipWithError(("no headless OpenGL device: " + gl.Error()).c_str());
      return;
    }
    gpu = gl.Device()->GetGpuTimestamps();
    if (!gpu) {
      state.SkipWithError("no GL_TIMESTAMP counter");
      return;
    }
  }
  Mosa::CGroup group("bench");
  for (int i = 0; i < 1000; ++i) {
    auto* effect = new CNullEffect;
    effect->start = 0.0;
    effect->end = 100.0;
    effect->layer = i % Mosa::CGroup::kLayerCount;
    group.effects.emplace_back(effect);
  }
  Mosa::CEffectProfiler profiler;
  CountingSink sink;
  profiler.AddSink(&sink);
  uint64_t frame = 0;
  double t = 0.0;
  for (auto _ : state) {
    if (mode != kOff) profiler.BeginFrame(frame++, t, gpu);
    group.Render(t);
    if (mode != kOff) profiler.EndFrame();
    t += 1.0 / 60.0;
    if (t > 100.0) t = 0.0;
  }
  profiler.Finish();
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["rows"] = static_cast<double>(sink.rows);
}
BENCHMARK(BM_GroupRender1000Profiled)
    ->Arg(kOff)
    ->Arg(kCpu)
    ->Arg(kCpuAndGpu)
    ->Unit(benchmark::kMicrosecond);

// Arg: profiled (1, with GPU stamps) or not (0).
void BM_SampleDemoFrameProfiled(benchmark::State& state) {
  Mosa::Bench::SampleBench sample(state);
  if (!sample.Ready()) return;
  Orka::Platform::GLDevice* device = sample.Device();
  const bool profiled = state.range(0) != 0;
  Mosa::CEffectProfiler profiler;
  CountingSink sink;
  profiler.AddSink(&sink);
  // Each iteration draws the same frames, one every second of "main", so
  // that both runs weigh every scene alike.
  const int seconds = sample.Frames() / 30;
  uint64_t frame = 0;
  for (auto _ : state) {
    for (int second = 0; second <= seconds; ++second) {
      if (profiled) profiler.BeginFrame(frame++, second, device->GetGpuTimestamps());
      sample.DrawFrame(second);
      if (profiled) profiler.EndFrame();
      std::vector<uint32_t> pixels;
      device->ReadBackBuffer(&pixels);  // the frame is finished inside the timing
    }
  }
  profiler.Finish();
  state.counters["fps"] = benchmark::Counter(
      static_cast<double>(state.iterations() * (seconds + 1)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SampleDemoFrameProfiled)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);

}  // namespace
