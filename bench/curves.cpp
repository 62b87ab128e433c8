// Cost of one curve evaluation, and of one operator output read through a
// reference, as an effect parameter reads it every frame.
#include <benchmark/benchmark.h>

#include "demo/curve.h"
#include "base/demo_player.h"
#include "demo/modifier_operate.h"
#include "patterns/object_registry.h"

namespace {

void BM_CurveEvaluate(benchmark::State& state) {
  Mosa::CCurve curve;
  for (int i = 0; i < 64; ++i) {
    curve.keys.push_back({static_cast<float>(i % 7) / 7.0f, static_cast<float>(i % 5) / 5.0f, 0});
  }
  double t = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(curve.Evaluate(t));
    t += 0.001;
    if (t > 60.0) t = 0.0;
  }
}
BENCHMARK(BM_CurveEvaluate);

// reader.fop1 -> .op.sum, op.fop1 -> .curve.x: one read runs the operator
// and the curve behind it.
void BM_OperatorOutputThroughReference(benchmark::State& state) {
  using Floats = Orka::Patterns::CParametrizableAgregation<float>;
  Orka::Patterns::ClearObjects();
  Mosa::CCurve curve;
  curve.keys = {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}};
  Mosa::CModifierOperate op;
  Mosa::CModifierOperate reader;
  Orka::Patterns::RegisterObject("curve", &curve);
  Orka::Patterns::RegisterObject("op", &op);
  op.Floats::SetReference("fop1", "curve", "x");
  op.Floats::SetValue("fop2", 0.5f);
  reader.Floats::SetReference("fop1", "op", "sum");
  for (auto _ : state) benchmark::DoNotOptimize(reader.Floats::GetValue("fop1"));
  Orka::Patterns::ClearObjects();
}
BENCHMARK(BM_OperatorOutputThroughReference);

}  // namespace
