// Cost of the editor's undo and redo on the sample demo: the document
// written once (what the editor does after an input that may edit), a
// state restored in place after an effect was moved and after a texture's
// stack changed (what an undo does), and, for comparison, the state read
// as a whole new document (what a load does, and the restore's fallback).
// Then the edit recorder's share of an idle editor frame with 20, 2,000 and
// 20,000 effects in "main", beside the document written once at those
// sizes (what every frame cost while frames looked at the document).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/builder_set.h"
#include "bench/sample_bench.h"
#include "demo/demo.h"
#include "editor/edit_recorder.h"
#include "editor/document_restore.h"
#include "generators/texture.h"
#include "generators/texture_modifier.h"
#include "patterns/builder.h"

namespace {

using Mosa::Bench::SampleBench;

void BM_SampleDocumentBytes(benchmark::State& state) {
  SampleBench sample(state);
  if (!sample.Ready()) return;
  for (auto _ : state) benchmark::DoNotOptimize(Mosa::DemoDocumentBytes(sample.Demo()));
}
BENCHMARK(BM_SampleDocumentBytes)->Unit(benchmark::kMicrosecond);

// Restores two states of the demo in turn, as undo and redo of one edit.
void RestoreInTurn(benchmark::State& state, SampleBench& sample, const std::string& before,
                   const std::string& after) {
  Mosa::CRestoredObjects store;
  bool back = true;
  for (auto _ : state) {
    if (!Mosa::RestoreDocumentInPlace(sample.Demo(), back ? before : after, store)) {
      state.SkipWithError("the state was not restored in place");
      return;
    }
    back = !back;
  }
}

void BM_SampleUndoOfAMovedEffect(benchmark::State& state) {
  SampleBench sample(state);
  if (!sample.Ready()) return;
  const std::string before = Mosa::DemoDocumentBytes(sample.Demo());
  Mosa::IEffect& effect = *sample.Demo().FindGroup("main")->effects[1];
  effect.start += 1.0;
  effect.layer = 3;
  RestoreInTurn(state, sample, before, Mosa::DemoDocumentBytes(sample.Demo()));
}
BENCHMARK(BM_SampleUndoOfAMovedEffect)->Unit(benchmark::kMicrosecond);

void BM_SampleUndoOfATextureModifier(benchmark::State& state) {
  SampleBench sample(state);
  if (!sample.Ready()) return;
  const std::string before = Mosa::DemoDocumentBytes(sample.Demo());
  Mosa::FindTexture("grid")->AddModifier(
      Orka::Patterns::IBuilder<Mosa::ITextureModifier>::CreateByName(
          "Mosa::CTextureModifierAntInvasion"));
  RestoreInTurn(state, sample, before, Mosa::DemoDocumentBytes(sample.Demo()));
}
BENCHMARK(BM_SampleUndoOfATextureModifier)->Unit(benchmark::kMicrosecond);

void BM_SampleReadAsAWholeDocument(benchmark::State& state) {
  SampleBench sample(state);
  if (!sample.Ready()) return;
  const std::string document = Mosa::DemoDocumentBytes(sample.Demo());
  for (auto _ : state) benchmark::DoNotOptimize(Mosa::ReadDocumentState(document));
}
// Every read keeps its texture and mesh objects alive: a few runs only.
BENCHMARK(BM_SampleReadAsAWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(10);

// A demo whose "main" holds count clear-screen effects, one after another.
std::unique_ptr<Mosa::CDemo> DemoOfEffects(int64_t count) {
  auto demo = std::make_unique<Mosa::CDemo>();
  Mosa::GetEffectRegistry().clear();
  for (int64_t k = 0; k < count; ++k) {
    demo->AddEffect("Mosa::CEffectClearScreen", "E" + std::to_string(k), "main",
                    static_cast<double>(k) * 0.01, static_cast<double>(k) * 0.01 + 1.0, 0);
  }
  return demo;
}

void BM_DocumentBytesOfEffects(benchmark::State& state) {
  Orka::App::CBuilderSet builders;
  const std::unique_ptr<Mosa::CDemo> demo = DemoOfEffects(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string document = Mosa::DemoDocumentBytes(*demo);
    bytes = document.size();
    benchmark::DoNotOptimize(document.data());
  }
  state.counters["document_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DocumentBytesOfEffects)->Arg(20)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// An idle frame: the frame is done and the pointer moves without a button.
void BM_RecorderIdleFrame(benchmark::State& state) {
  Orka::App::CBuilderSet builders;
  const std::unique_ptr<Mosa::CDemo> demo = DemoOfEffects(state.range(0));
  Mosa::CEditRecorder recorder([&] { return Mosa::DemoDocumentBytes(*demo); },
                               [](const std::string&) {});
  for (auto _ : state) {
    recorder.FrameDone();
    recorder.BeforeInput(false);
  }
}
BENCHMARK(BM_RecorderIdleFrame)->Arg(20)->Arg(2000)->Arg(20000)->Unit(benchmark::kNanosecond);

}  // namespace
