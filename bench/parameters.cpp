// Cost of reading a float parameter by name: a plain value, a reference one
// hop away, and a chain of three references, in nanoseconds per read.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "patterns/object_registry.h"
#include "patterns/parametrizable.h"

namespace {

using Orka::Patterns::CParametrizable;
using Floats = Orka::Patterns::CParametrizableAgregation<float>;

// An object with a few parameters ahead of the one read, as effects have.
std::unique_ptr<CParametrizable> MakeObject() {
  auto object = std::make_unique<CParametrizable>();
  Floats& floats = *object;
  floats.AddVariable("v1", 1.0f);
  floats.AddVariable("speed", 0.5f);
  floats.AddVariable("size", 2.0f);
  return object;
}

// objects[0] reads "x"; each object's "x" refers to the next one's, and the
// last holds the value.
std::vector<std::unique_ptr<CParametrizable>> MakeChain(int hops) {
  Orka::Patterns::ClearObjects();
  std::vector<std::unique_ptr<CParametrizable>> objects;
  for (int i = 0; i <= hops; ++i) {
    objects.push_back(MakeObject());
    Floats& floats = *objects.back();
    const std::string name = "object" + std::to_string(i);
    Orka::Patterns::RegisterObject(name, objects.back().get());
    if (i < hops) {
      floats.AddReference("x", "object" + std::to_string(i + 1), "x");
    } else {
      floats.AddVariable("x", 3.0f);
    }
  }
  return objects;
}

void ReadThroughChain(benchmark::State& state) {
  const auto objects = MakeChain(static_cast<int>(state.range(0)));
  const Floats& reader = *objects.front();
  const std::string name = "x";
  for (auto _ : state) benchmark::DoNotOptimize(reader.GetValue(name));
  Orka::Patterns::ClearObjects();
}

}  // namespace

BENCHMARK(ReadThroughChain)->Arg(0)->Arg(1)->Arg(3)->ArgName("hops");
