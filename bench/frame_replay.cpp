// The engine's frame of each scene of the sample demo against a replay of
// the GL calls that frame made, recorded at the device level: the replay is
// the frame's GL work with no engine at all, on the same context and the
// same GL objects. One benchmark per scene of "main" (the groups its
// draw-group effects play on layer 1), at the middle of the scene's time
// range. Each iteration draws the engine's frame, sets the GL state the
// recorded frame started from (not timed) and replays the recording; both
// end with glFinish. Reported: wall and main-thread CPU time of each side
// (llvmpipe's own threads are not counted in the CPU time), their ratios,
// the recorded frame's GL calls by kind, and the pixels in which the
// replayed picture differs from the engine's (0 when the replay is exact).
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
#include "platform/gl/gl_frame_recorder.h"

namespace {

namespace Platform = Orka::Platform;
using Clock = std::chrono::steady_clock;

struct Scene {
  std::string name;
  double time = 0.0;
  Platform::GLFrameRecording recording;
  double differingPixels = 0.0;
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
  std::vector<uint32_t> engine, replayed;
  sample.Device()->ReadBackBuffer(&engine);
  if (scene->recording.Replayable()) {
    scene->recording.RestoreStartState();
    scene->recording.Replay();
    sample.Device()->ReadBackBuffer(&replayed);
  }
  scene->differingPixels = static_cast<double>(Differing(engine, replayed));

  std::fprintf(stderr, "frame_replay: scene %s at %.2f s: %zu GL calls\n", scene->name.c_str(),
               scene->time, scene->recording.Calls());
  for (const Platform::GLCallCount& count : scene->recording.Counts())
    std::fprintf(stderr, "  %6u  %-8s %s\n", count.count, Platform::GLCallKindName(count.kind),
                 count.function.c_str());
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

  double engineWall = 0, replayWall = 0, engineCpu = 0, replayCpu = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double startCpu = ThreadCpuSeconds();
    replays->sample->DrawFrame(scene.time);
    Platform::WaitForGL();
    const auto engineEnd = Clock::now();
    const double engineEndCpu = ThreadCpuSeconds();

    recording.RestoreStartState();

    const auto replayStart = Clock::now();
    const double replayStartCpu = ThreadCpuSeconds();
    recording.Replay();
    Platform::WaitForGL();
    const auto end = Clock::now();
    const double endCpu = ThreadCpuSeconds();

    engineWall += Seconds(engineEnd - start);
    replayWall += Seconds(end - replayStart);
    engineCpu += engineEndCpu - startCpu;
    replayCpu += endCpu - replayStartCpu;
    state.SetIterationTime(Seconds(engineEnd - start) + Seconds(end - replayStart));
  }

  const double frames = static_cast<double>(state.iterations());
  auto& c = state.counters;
  c["engine_ms"] = 1e3 * engineWall / frames;
  c["replay_ms"] = 1e3 * replayWall / frames;
  c["engine_over_replay"] = replayWall > 0 ? engineWall / replayWall : 0.0;
  c["engine_cpu_ms"] = 1e3 * engineCpu / frames;
  c["replay_cpu_ms"] = 1e3 * replayCpu / frames;
  c["engine_over_replay_cpu"] = replayCpu > 0 ? engineCpu / replayCpu : 0.0;
  c["gl_calls"] = static_cast<double>(recording.Calls());
  c["draws"] = recording.Count(Platform::GLCallKind::kDraw);
  c["state_calls"] = recording.Count(Platform::GLCallKind::kState);
  c["uniform_calls"] = recording.Count(Platform::GLCallKind::kUniform);
  c["upload_calls"] = recording.Count(Platform::GLCallKind::kUpload);
  c["differing_pixels"] = scene.differingPixels;
  const char* threads = std::getenv("LP_NUM_THREADS");
  c["lp_num_threads"] = threads ? std::atof(threads) : 0.0;  // 0: llvmpipe's default
}
BENCHMARK(BM_EngineFrameVsReplay)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
