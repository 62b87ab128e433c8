// Frames per second of the sample demo drawn headless at 1024 x 768: each
// iteration is the playback frame's work for one frame (both clears, the
// per-frame reset of the mesh stacks, the demo at the frame's time) stepping
// through "main" at 30 frames per second, without writing frames. The first
// benchmark plays the whole of "main"; the second one scene of it (its
// argument: 0 crystal, 1 bars, 2 maze, 3 finale), to show where the time
// goes: with the fragments that passed the depth test per frame (every
// layer, overdraw included) against the pixels of the picture, and the GL
// draw calls. Needs the sample made by the build (build/sample); skips
// without it.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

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
  device->ResetCounters();
  int frame = 0;
  for (auto _ : state) {
    sample.DrawFrame((first + frame++ % count) / 30.0);
    device->ReadBackBuffer(&pixels);  // the frame is finished inside the timing
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["gl_draw_calls"] = double(device->GetCounters().drawCalls) / frames;

  // The fill, untimed (counting fragments slows llvmpipe's fragment code
  // down): twenty frames spread over the range.
  GLuint query = 0;
  glGenQueries(1, &query);
  uint64_t fragments = 0;
  constexpr int kCounted = 20;
  for (int k = 0; k < kCounted; ++k) {
    glBeginQuery(GL_SAMPLES_PASSED, query);
    sample.DrawFrame((first + k * count / kCounted) / 30.0);
    device->FlushDraws();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 passed = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &passed);
    fragments += passed;
  }
  glDeleteQueries(1, &query);
  state.counters["fragments_per_pixel"] = double(fragments) / kCounted / (1024.0 * 768.0);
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
