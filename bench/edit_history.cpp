// Cost of the editor's undo and redo on the sample demo: the document
// written once (what the editor does after each input and each frame), a
// state restored in place after an effect was moved and after a texture's
// stack changed (what an undo does), and, for comparison, the state read
// as a whole new document (what a load does, and the restore's fallback).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/sample_bench.h"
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

}  // namespace
