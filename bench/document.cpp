// Cost of loading a demo document of 1000 effects (each with a parameter of
// every type) in four groups and 100 mesh objects of three modifiers each:
// the read alone from memory, and the whole load from a file (open, read,
// curve registration, preparation). Then the load and the teardown of
// documents of many effects, which must grow linearly with their number.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "demo/curve.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "demo/effect.h"
#include "demo/modifier_operate.h"
#include "demo/mosa_modifier.h"
#include "generators/mesh_modifier_deform.h"
#include "generators/mesh_modifier_twist.h"
#include "generators/mesh_modifier_wave.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "patterns/builder.h"
#include "patterns/object_registry.h"
#include "platform/services/recording_services.h"

namespace {

namespace Patterns = Orka::Patterns;

class CBenchEffect : public Mosa::CEffect<CBenchEffect> {
 public:
  static constexpr const char* kClassName = "Mosa::CBenchEffect";
  CBenchEffect() {
    CParametrizableAgregation<float>::AddVariable("v1", 1.0f);
    CParametrizableAgregation<float>::AddVariable("v2", 2.0f);
    CParametrizableAgregation<int>::AddVariable("count", 3);
    CParametrizableAgregation<bool>::AddVariable("loop", false);
    CParametrizableAgregation<std::string>::AddVariable("texture", "wood.jpg");
    CParametrizableAgregation<Mosa::Vector3>::AddVariable("pos", Mosa::Vector3{1, 2, 3});
  }
};

struct Environment {
  Orka::Platform::ScopedRecordingServices services;  // the trace lines go nowhere
  Patterns::CBuilder<Mosa::IEffect, CBenchEffect> effect;
  Patterns::CBuilder<Mosa::IMosaModifier, Mosa::CModifierOperate> operate;
  Patterns::CBuilder<Mosa::IMeshModifier, Mosa::CMeshModifierDeform> deform;
  Patterns::CBuilder<Mosa::IMeshModifier, Mosa::CMeshModifierTwist> twist;
  Patterns::CBuilder<Mosa::IMeshModifier, Mosa::CMeshModifierWave> wave;

  void Reset() {
    Mosa::ResetCurves();
    Mosa::ResetOperators();
    Mosa::ResetDocumentObjects();
    Mosa::GetMeshMap().clear();
    Mosa::GetTextureMap().clear();
    Patterns::ClearObjects();
    services.debugOutput.printed.clear();
    services.debugOutput.debug.clear();
  }
};

std::string MakeDocument(int effectCount = 1000, int meshCount = 100) {
  Mosa::CDemo demo;
  demo.name = "bench";
  const char* groupNames[] = {"main", "intro", "tunnel", "outro"};
  for (int g = 1; g < 4; ++g) demo.AddGroup(groupNames[g]);
  for (int i = 0; i < effectCount; ++i) {
    auto* effect = new CBenchEffect;
    effect->name = "effect" + std::to_string(i);
    effect->start = i * 0.01;
    effect->end = effect->start + 5.0;
    effect->layer = i % Mosa::CGroup::kLayerCount;
    demo.groups[i % 4]->effects.emplace_back(effect);
  }
  std::vector<std::unique_ptr<Mosa::CMosaMesh>> meshes;
  for (int i = 0; i < meshCount; ++i) {
    auto& mesh = meshes.emplace_back(std::make_unique<Mosa::CMosaMesh>());
    mesh->name = "mesh" + std::to_string(i);
    mesh->AddModifier(new Mosa::CMeshModifierDeform);
    mesh->AddModifier(new Mosa::CMeshModifierTwist);
    mesh->AddModifier(new Mosa::CMeshModifierWave);
    Mosa::GetMeshMap().emplace(mesh->name, mesh.get());
  }
  std::ostringstream out;
  Mosa::WriteDemoDocument(out, demo);
  Mosa::GetMeshMap().clear();
  return out.str();
}

Environment& GetEnvironment() {
  static Environment* environment = new Environment;
  return *environment;
}

void BM_ReadDocument1000Effects100Meshes(benchmark::State& state) {
  Environment& environment = GetEnvironment();
  const std::string bytes = MakeDocument();
  for (auto _ : state) {
    state.PauseTiming();
    environment.Reset();
    auto demo = std::make_unique<Mosa::CDemo>();
    std::istringstream in(bytes);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Mosa::ReadDemoDocument(in, *demo));
    state.PauseTiming();
    demo.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadDocument1000Effects100Meshes)->Unit(benchmark::kMillisecond);

// A document file in the temporary folder, removed with the object.
class DocumentFile {
 public:
  explicit DocumentFile(const std::string& bytes)
      : path_(std::filesystem::temp_directory_path() /
              ("mosa_bench_document_" + std::to_string(::getpid()) + ".dem")) {
    std::ofstream file(path_, std::ios::binary);
    file << bytes;
  }
  ~DocumentFile() {
    std::error_code error;
    std::filesystem::remove(path_, error);
  }
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;

  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

void BM_LoadDocumentFile1000Effects100Meshes(benchmark::State& state) {
  Environment& environment = GetEnvironment();
  const DocumentFile file(MakeDocument());
  for (auto _ : state) {
    state.PauseTiming();
    environment.Reset();
    state.ResumeTiming();
    auto demo = Mosa::LoadDemo(file.Path());
    benchmark::DoNotOptimize(demo.get());
    state.PauseTiming();
    demo.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadDocumentFile1000Effects100Meshes)->Unit(benchmark::kMillisecond);

// The whole life of a document of N effects and no meshes: loaded from its
// file, then destroyed with every effect leaving the object registry and
// the device's resource list, as at the exit of the player.
void BM_LoadAndTeardownEffects(benchmark::State& state) {
  Environment& environment = GetEnvironment();
  const auto effectCount = static_cast<int>(state.range(0));
  const DocumentFile file(MakeDocument(effectCount, 0));
  for (auto _ : state) {
    state.PauseTiming();
    environment.Reset();
    state.ResumeTiming();
    auto demo = Mosa::LoadDemo(file.Path());
    benchmark::DoNotOptimize(demo.get());
    demo.reset();
  }
  state.SetComplexityN(effectCount);
}
BENCHMARK(BM_LoadAndTeardownEffects)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
