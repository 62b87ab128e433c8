// The engine's frame of each scene of the sample demo against a replay of
// the GL calls that frame made, recorded at the device level: the replay is
// the frame's GL work with no engine at all, on the same context and the
// same GL objects. One benchmark per scene of "main" (the groups its
// draw-group effects play on layer 1), at the middle of the scene's time
// range. Each iteration draws the engine's frame, then replays the
// recording twice: all its calls, and without the calls that set what GL
// already had (the frame as a device that never repeats a state would send
// it); before each replay the GL state the recorded frame started from is
// set again, outside the timing. All three end with glFinish. Reported:
// wall and main-thread CPU time of each (llvmpipe's own threads are not
// counted in the CPU time), the engine's over the replay's, the recorded
// frame's GL calls by kind and how many were redundant, and the pixels in
// which each replayed picture differs from the engine's (0: exact).
// Run it again with LP_NUM_THREADS=2 for llvmpipe with 2 threads.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/sample_bench.h"
#include "effects/effect_draw_group.h"
#include "bench/support/gl_frame_recorder.h"

namespace {

namespace Platform = Orka::Platform;
using Clock = std::chrono::steady_clock;

struct Scene {
  std::string name;
  double time = 0.0;
  Platform::GLFrameRecording recording;
  double differingPixels = 0.0, differingPixelsWithoutRedundant = 0.0;
};

// The scenes of "main": its draw-group effects on layer 1, in time order.
std::vector<Scene> FindScenes(Mosa::CGroup* main) {
  std::vector<Scene> scenes;
  for (const auto& effect : main->effects) {
    if (effect->layer != 1 || !dynamic_cast<Mosa::CEffectDrawGroup*>(effect.get())) continue;
    Scene scene;
    scene.name = effect->name.rfind("play_", 0) == 0 ? effect->name.substr(5) : effect->name;
    scene.time = (effect->start + effect->end) / 2.0;
    scenes.push_back(std::move(scene));
  }
  std::sort(scenes.begin(), scenes.end(),
            [](const Scene& a, const Scene& b) { return a.time < b.time; });
  return scenes;
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t count = 0;
  for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
  return count;
}

// Draws the scene's frame a few times (the first frames of a scene make
// what it needs), records the next one, and checks that its replay gives
// the engine's picture.
void Record(Mosa::Bench::SampleBench& sample, Scene* scene) {
  for (int warmUp = 0; warmUp < 3; ++warmUp) sample.DrawFrame(scene->time);
  {
    Platform::GLFrameRecorder recorder;
    sample.DrawFrame(scene->time);
    scene->recording = recorder.Finish();
  }
  std::vector<uint32_t> engine, replayed, lean;
  sample.Device()->ReadBackBuffer(&engine);
  if (scene->recording.Replayable()) {
    using Leaving = Platform::GLFrameRecording::Leaving;
    scene->recording.RestoreStartState();
    scene->recording.Replay(Leaving::kRedundantCalls);
    sample.Device()->ReadBackBuffer(&lean);
    scene->recording.RestoreStartState();
    scene->recording.Replay();
    sample.Device()->ReadBackBuffer(&replayed);
  }
  scene->differingPixels = static_cast<double>(Differing(engine, replayed));
  scene->differingPixelsWithoutRedundant = static_cast<double>(Differing(engine, lean));

  std::fprintf(stderr, "frame_replay: scene %s at %.2f s: %zu GL calls, %u redundant\n",
               scene->name.c_str(), scene->time, scene->recording.Calls(),
               scene->recording.Redundant());
  std::fprintf(stderr, "   calls  redundant  kind     function\n");
  for (const Platform::GLCallCount& count : scene->recording.Counts())
    std::fprintf(stderr, "  %6u  %9u  %-8s %s\n", count.count, count.redundant,
                 Platform::GLCallKindName(count.kind), count.function.c_str());
}

struct Replays {
  std::unique_ptr<Mosa::Bench::SampleBench> sample;
  std::vector<Scene> scenes;
};

// One engine and one set of recordings for all the scene benchmarks (the
// sample takes seconds to load); kept to the end of the process.
Replays* GetReplays(benchmark::State& state) {
  static Replays* replays = [&state] {
    auto* r = new Replays;
    r->sample = std::make_unique<Mosa::Bench::SampleBench>(state);
    if (!r->sample->Ready()) return r;
    r->scenes = FindScenes(r->sample->Main());
    for (Scene& scene : r->scenes) Record(*r->sample, &scene);
    return r;
  }();
  return replays;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_EngineFrameVsReplay(benchmark::State& state) {
  Replays* replays = GetReplays(state);
  if (!replays->sample->Ready()) {
    if (!state.error_occurred()) state.SkipWithError("the sample demo is not loaded");
    return;
  }
  const size_t index = static_cast<size_t>(state.range(0));
  if (index >= replays->scenes.size()) {
    state.SkipWithError(("\"main\" has " + std::to_string(replays->scenes.size()) + " scenes")
                            .c_str());
    return;
  }
  Scene& scene = replays->scenes[index];
  const Platform::GLFrameRecording& recording = scene.recording;
  if (!recording.Replayable()) {
    state.SkipWithError(("scene " + scene.name + ": " + recording.Problem()).c_str());
    return;
  }
  state.SetLabel(scene.name);

  using Leaving = Platform::GLFrameRecording::Leaving;
  // Wall and main-thread CPU seconds of the engine's frame, the replay and
  // the replay without redundant calls.
  double wall[3] = {}, cpu[3] = {};
  const auto timed = [&](int side, const auto& work) {
    const auto start = Clock::now();
    const double startCpu = ThreadCpuSeconds();
    work();
    Platform::WaitForGL();
    const double seconds = Seconds(Clock::now() - start);
    cpu[side] += ThreadCpuSeconds() - startCpu;
    wall[side] += seconds;
    return seconds;
  };
  // Each replay ends as the recorded frame did, which is the engine's own
  // frame at this time: the device's notes of GL's state stay right.
  for (auto _ : state) {
    double seconds = timed(0, [&] { replays->sample->DrawFrame(scene.time); });
    recording.RestoreStartState();
    seconds += timed(1, [&] { recording.Replay(); });
    recording.RestoreStartState();
    seconds += timed(2, [&] { recording.Replay(Leaving::kRedundantCalls); });
    state.SetIterationTime(seconds);
  }

  const double frames = static_cast<double>(state.iterations());
  const auto ms = [frames](double seconds) { return 1e3 * seconds / frames; };
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  auto& c = state.counters;
  c["engine_ms"] = ms(wall[0]);
  c["replay_ms"] = ms(wall[1]);
  c["lean_replay_ms"] = ms(wall[2]);
  c["engine_over_replay"] = ratio(wall[0], wall[1]);
  c["engine_over_lean_replay"] = ratio(wall[0], wall[2]);
  c["engine_cpu_ms"] = ms(cpu[0]);
  c["replay_cpu_ms"] = ms(cpu[1]);
  c["lean_replay_cpu_ms"] = ms(cpu[2]);
  c["engine_over_replay_cpu"] = ratio(cpu[0], cpu[1]);
  c["engine_over_lean_replay_cpu"] = ratio(cpu[0], cpu[2]);
  c["gl_calls"] = static_cast<double>(recording.Calls());
  c["redundant_calls"] = recording.Redundant();
  c["draws"] = recording.Count(Platform::GLCallKind::kDraw);
  c["state_calls"] = recording.Count(Platform::GLCallKind::kState);
  c["uniform_calls"] = recording.Count(Platform::GLCallKind::kUniform);
  c["upload_calls"] = recording.Count(Platform::GLCallKind::kUpload);
  c["differing_pixels"] = scene.differingPixels;
  c["differing_pixels_lean"] = scene.differingPixelsWithoutRedundant;
  const char* threads = std::getenv("LP_NUM_THREADS");
  c["lp_num_threads"] = threads ? std::atof(threads) : 0.0;  // 0: llvmpipe's default
}
BENCHMARK(BM_EngineFrameVsReplay)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
