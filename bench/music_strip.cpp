// The timeline's reading of a music file, in milliseconds: the sample's
// "Moon Pulse.mp3" (30.72 s, made by the build) decoded whole into its
// waveform buckets and its beat trace at the editor's step, as the worker
// thread does once per file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "editor/music_strip.h"

namespace {

void BM_AnalyseSampleMusic(benchmark::State& state) {
  const std::string path = std::string(MOSA_BINARY_DIR) + "/sample/Moon Pulse.mp3";
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("no sample made");
    return;
  }
  size_t buckets = 0;
  for (auto _ : state) {
    const Mosa::MusicOverview overview = Mosa::AnalyseMusic(path, {});
    buckets = overview.low.size();
    benchmark::DoNotOptimize(overview.beat.data());
  }
  state.counters["buckets"] = static_cast<double>(buckets);
}
BENCHMARK(BM_AnalyseSampleMusic)->Unit(benchmark::kMillisecond);

}  // namespace
