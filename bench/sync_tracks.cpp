// Sync tracks: one parameter read through ".sync.NAME" against one through
// a curve's output, as an effect reads its parameters every frame, with
// few and many tracks and long tracks; and the load of 1,000 track files
// of 10,000 keys each, as the player does after reading its document.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/demo_player.h"
#include "demo/curve.h"
#include "demo/modifier_operate.h"
#include "demo/sync.h"
#include "patterns/object_registry.h"

namespace {

using Floats = Orka::Patterns::CParametrizableAgregation<float>;

// A demo time that moves a little on every read, as frames do.
class MovingPlayer : public Mosa::IDemoPlayer {
 public:
  double GetDemoTime() const override {
    time_ += 0.0007;
    if (time_ > 600.0) time_ = 0.0;
    return time_;
  }
  Mosa::CDemo* GetDemo() const override { return nullptr; }

 private:
  mutable double time_ = 0.0;
};

std::string TrackName(size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "part%04zu:value", i);
  return name;
}

// A track of keys rows apart, every interpolation in turn.
Mosa::CSyncTrack LongTrack(size_t keys) {
  std::vector<Mosa::CSyncKey> list(keys);
  for (size_t k = 0; k < keys; ++k) {
    list[k].row = static_cast<uint32_t>(k);
    list[k].value = static_cast<float>(k % 13) * 0.25f;
    list[k].interpolation = static_cast<Mosa::SyncInterpolation>(k % 4);
  }
  Mosa::CSyncTrack track;
  track.SetKeys(std::move(list));
  return track;
}

// reader.fop1 -> .curve.x of a 64-key curve over 600 s.
void BM_CurveReadThroughReference(benchmark::State& state) {
  MovingPlayer player;
  Mosa::SetDemoPlayer(&player);
  Orka::Patterns::ClearObjects();
  Mosa::CCurve curve;
  for (int i = 0; i < 64; ++i)
    curve.keys.push_back({static_cast<float>(i % 7) / 7.0f, static_cast<float>(i % 5) / 5.0f, 0});
  curve.end = 600.0;
  Mosa::CModifierOperate reader;
  Orka::Patterns::RegisterObject("curve", &curve);
  reader.Floats::SetReference("fop1", "curve", "x");
  for (auto _ : state) benchmark::DoNotOptimize(reader.Floats::GetValue("fop1"));
  Orka::Patterns::ClearObjects();
  Mosa::SetDemoPlayer(nullptr);
}
BENCHMARK(BM_CurveReadThroughReference);

// reader.fop1 -> .sync.NAME of the last of range(0) tracks (the one a
// lookup by name reaches last), each of range(1) keys, at 16 rows a second.
void BM_TrackReadThroughReference(benchmark::State& state) {
  MovingPlayer player;
  Mosa::SetDemoPlayer(&player);
  Orka::Patterns::ClearObjects();
  Mosa::CSync& sync = Mosa::GetSync();
  sync.Reset();
  const auto tracks = static_cast<size_t>(state.range(0));
  const Mosa::CSyncTrack keys = LongTrack(static_cast<size_t>(state.range(1)));
  for (size_t i = 0; i < tracks; ++i) sync.Track(sync.AddTrack(TrackName(i))) = keys;
  Mosa::EnterSyncTracks();
  Mosa::CModifierOperate reader;
  reader.Floats::SetReference("fop1", "sync", TrackName(tracks - 1));
  for (auto _ : state) benchmark::DoNotOptimize(reader.Floats::GetValue("fop1"));
  sync.Reset();
  Orka::Patterns::ClearObjects();
  Mosa::SetDemoPlayer(nullptr);
}
BENCHMARK(BM_TrackReadThroughReference)->Args({1, 64})->Args({16, 10000})->Args({1000, 10000});

// 1,000 track files of 10,000 keys each (about 86 MiB), read as after a
// document load: EnterSyncTracks makes a track of each name the document's
// parameters use and reads its file.
void BM_LoadThousandTracks(benchmark::State& state) {
  constexpr size_t kTracks = 1000, kKeys = 10000;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("mosa_bench_sync_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);

  const Mosa::CSyncTrack keys = LongTrack(kKeys);
  Mosa::CModifierOperate user;  // names every track
  for (size_t i = 0; i < kTracks; ++i) {
    Mosa::WriteSyncTrackFile(Mosa::SyncTrackFileName(TrackName(i)), keys);
    user.Floats::AddReference("in" + std::to_string(i), "sync", TrackName(i));
  }
  Mosa::CSync& sync = Mosa::GetSync();
  for (auto _ : state) {
    state.PauseTiming();
    sync.Reset();
    Orka::Patterns::ClearObjects();
    Orka::Patterns::RegisterObject("user", &user);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Mosa::EnterSyncTracks());
  }
  if (sync.TrackCount() != kTracks || sync.Track(kTracks - 1).Keys().size() != kKeys)
    state.SkipWithError("the tracks did not load");
  state.counters["keys"] = static_cast<double>(kTracks * kKeys);
  sync.Reset();
  Orka::Patterns::ClearObjects();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadThousandTracks)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
