// Cost of mosa-doc's text form: a document of N effects (each with a
// parameter of every type and a reference) to text and back to its bytes,
// for N from 1,000 to 100,000, which must grow linearly with N; a text of
// one object with many fields (the repeated-field check); and 100,000
// nested lists, which are refused at the nesting limit without reading on.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "demo/document_records.h"
#include "tools/mosa_doc/document_json.h"

namespace {

Mosa::DocumentRecords DocumentOfEffects(size_t count) {
  Mosa::DocumentRecords records;
  records.name = "bench";
  const size_t groups = 4;
  for (size_t g = 0; g < groups; ++g) {
    Mosa::GroupRecord group;
    group.name = "group " + std::to_string(g);
    group.length = 600.0;
    for (size_t e = g; e < count; e += groups) {
      Mosa::EffectRecord effect{"Mosa::CBenchEffect", "effect " + std::to_string(e),
                                0.1f * static_cast<float>(e), 0.1f * static_cast<float>(e) + 5.0f,
                                static_cast<int32_t>(e % 8), {}};
      auto& p = effect.parameters;
      p.floats.push_back({"v1", "", "", 0, 0.25f * static_cast<float>(e)});
      p.floats.push_back({"v2", "curve", "y", 0, std::nullopt});
      p.ints.push_back({"count", "", "", 0, static_cast<int32_t>(e)});
      p.bools.push_back({"on", "", "", 0, uint8_t{1}});
      p.strings.push_back({"file", "", "", 0, std::string("texture.png")});
      p.vectors.push_back({"position", "", "", 0, Orka::Math::TVector3<float>{1, 2.5f, -3}});
      group.effects.push_back(std::move(effect));
    }
    records.groups.push_back(std::move(group));
  }
  return records;
}

std::string Bytes(const Mosa::DocumentRecords& records) {
  std::ostringstream out(std::ios::binary);
  Mosa::WriteDocumentRecords(out, records);
  return out.str();
}

// What mosa-doc to-binary does after reading the file: the text to
// records, the records to bytes.
void BM_TextToDocument(benchmark::State& state) {
  const std::string text =
      Mosa::DocumentText::ToJson(DocumentOfEffects(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    Mosa::DocumentRecords records;
    std::string error;
    if (!Mosa::DocumentText::FromJson(text, &records, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(Bytes(records));
  }
  state.SetComplexityN(state.range(0));
  state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_TextToDocument)
    ->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// mosa-doc to-text: bytes to records, records to text.
void BM_DocumentToText(benchmark::State& state) {
  const std::string bytes = Bytes(DocumentOfEffects(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    std::istringstream in(bytes, std::ios::binary);
    Mosa::DocumentRecords records;
    Mosa::ReadDocumentRecords(in, records, nullptr);
    benchmark::DoNotOptimize(Mosa::DocumentText::ToJson(records));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DocumentToText)
    ->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One object of N fields: refused at its first unknown field, after every
// key was checked against the ones before it.
void BM_ObjectOfManyFields(benchmark::State& state) {
  std::string text = "{\"name\": \"d\", \"groups\": [], \"x\": {";
  for (int64_t k = 0; k < state.range(0); ++k) {
    text += (k ? ", \"" : "\"") + std::to_string(k) + "\": " + std::to_string(k);
  }
  text += "}}";
  for (auto _ : state) {
    Mosa::DocumentRecords records;
    std::string error;
    benchmark::DoNotOptimize(Mosa::DocumentText::FromJson(text, &records, &error));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ObjectOfManyFields)
    ->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// 100,000 nested lists (200 KB of "[" and "]"): refused at the limit.
void BM_DeeplyNestedLists(benchmark::State& state) {
  const size_t depth = static_cast<size_t>(state.range(0));
  const std::string text = std::string(depth, '[') + std::string(depth, ']');
  for (auto _ : state) {
    Mosa::DocumentRecords records;
    std::string error;
    if (Mosa::DocumentText::FromJson(text, &records, &error)) state.SkipWithError("accepted");
    benchmark::DoNotOptimize(error);
  }
}
BENCHMARK(BM_DeeplyNestedLists)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
