// Per-frame CPU time of the grid and procedural effects, each alone: the
// fluid effect's field, flags and contour on the 100 x 100 grid; one step
// of the maze automaton; and whole frames of the maze and the frozen bars
// drawn through the engine on the headless GL device (the CPU column is
// the engine's thread; each frame ends with glFinish so frames do not pile
// up in the rasteriser). The frames count what the effect's Render
// allocates with operator new (allocations_per_frame): nothing, once its
// buffers have grown.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <numbers>
#include <string>

#include "effects/charge_field.h"
#include "effects/effect_fluid_dynamics.h"
#include "effects/effect_frozen_bars.h"
#include "effects/effect_maze.h"
#include "effects/effect_particle.h"
#include "effects/maze_automaton.h"
#include "engine/matrix.h"
#include "engine/zef.h"
#include "generators/mosa_mesh.h"
#include "platform/gl/gl_device.h"
#include "tests/support/box_mesh.h"
#include "tests/support/headless_engine.h"

namespace {

// Every allocation of the process goes through here, counted.
std::atomic<uint64_t> g_allocations{0};

}  // namespace

// Not inlined: the compiler would otherwise pair the new-expressions it
// sees with free() and warn.
[[gnu::noinline]] void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace Platform = Orka::Platform;
namespace M = Orka::Math;

void BM_FluidField(benchmark::State& state) {
  Mosa::CChargeField field;
  field.Resize(100, 100);
  field.charges.resize(3);
  double t = 0.0;
  for (auto _ : state) {
    Mosa::CEffectFluidDynamics::MoveCharges(field, t);
    field.ComputeField(1.0f);
    field.ComputeInside(1.0f);
    field.ComputeContour();
    benchmark::DoNotOptimize(field.SegmentCount());
    t += 1.0 / 60.0;
  }
}
BENCHMARK(BM_FluidField)->Unit(benchmark::kMicrosecond);

void BM_MazeStep(benchmark::State& state) {
  Mosa::CMazeAutomaton maze;
  maze.Reset();
  for (auto _ : state) {
    maze.Step();
    benchmark::DoNotOptimize(maze.cells);
  }
}
BENCHMARK(BM_MazeStep)->Unit(benchmark::kMicrosecond);

// The engine on a headless 1024 x 768 GL device with the sample's
// "Specular" shader, a camera over the grid and box meshes under the names
// the effects look for.
struct EngineScene {
  Orka::Testing::HeadlessEngine gl;
  Platform::GLDevice* device = nullptr;
  Orka::Zef::CZef* engine = nullptr;
  std::unique_ptr<Platform::Effect> shader;
  Mosa::CMosaMesh chamferBox, box, sting;
  std::string error;

  bool Init() {
    if (!gl.Start(1024, 768)) {
      error = gl.Error();
      return false;
    }
    device = gl.Device();
    engine = gl.Engine();
    shader = device->CreateEffectFromFile(
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "samples" /
         "BasicShaders.fx")
            .string(),
        &error);
    if (!shader) return false;
    const M::TVector3<float> eye{0, 18, -24}, at{0, 0, 0}, up{0, 1, 0};
    engine->SetView(M::MatrixLookAtLH(eye, at, up), eye, {at.x - eye.x, at.y - eye.y, at.z - eye.z});
    engine->SetProjection(
        M::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, 4.0f / 3.0f, 1.0f, 100.0f));
    engine->SetCurrentEffect(shader.get(), "Specular");
    for (auto [mesh, name] : {std::pair{&chamferBox, "KSC_box_ChamferBox01"},
                              std::pair{&box, "KSC_box_box01"},
                              std::pair{&sting, "KSC_quartz_sting"}}) {
      mesh->name = name;
      mesh->AddModifier(new Orka::Testing::CBoxSource(0.45f));
      Mosa::GetMeshMap().emplace(name, mesh);
    }
    return true;
  }

  // Returns what draw allocated.
  template <class Draw>
  uint64_t Frame(Draw&& draw) {
    for (auto& [name, mesh] : Mosa::GetMeshMap()) mesh->ResetModifiers();
    device->Clear(Platform::kClearTarget | Platform::kClearZBuffer, 0xFF202020, 1.0f, 0);
    device->BeginScene();
    const uint64_t before = g_allocations.load();
    draw();
    const uint64_t allocated = g_allocations.load() - before;
    device->EndScene();
    glFinish();
    return allocated;
  }
};

EngineScene* GetEngineScene() {
  static EngineScene* scene = [] {
    auto* s = new EngineScene;
    if (!s->Init()) std::fprintf(stderr, "effects bench: %s\n", s->error.c_str());
    return s;
  }();
  return scene;
}

// Renders effect at 60 frames/s of its local time, a frame an iteration,
// and reports what its Render allocated per frame.
template <class Effect>
void RenderFrames(benchmark::State& state, Effect& effect) {
  EngineScene* scene = GetEngineScene();
  if (!scene->shader) {
    state.SkipWithError(("no headless GL device: " + scene->error).c_str());
    return;
  }
  double t = 0.0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    allocations += scene->Frame([&] { effect.Render(t); });
    t += 1.0 / 60.0;
  }
  state.counters["allocations_per_frame"] = double(allocations) / double(state.iterations());
}

void BM_FrozenBarsFrame(benchmark::State& state) {
  Mosa::CEffectFrozenBars effect;
  RenderFrames(state, effect);
  state.counters["draws"] = 441;
}
BENCHMARK(BM_FrozenBarsFrame)->Unit(benchmark::kMillisecond);

void BM_MazeFrame(benchmark::State& state) {
  Mosa::CEffectMaze effect;
  effect.Activate();
  RenderFrames(state, effect);
}
BENCHMARK(BM_MazeFrame)->Unit(benchmark::kMillisecond);

// The particle spiral of the sample's finale: 200 stings.
void BM_ParticleFrame(benchmark::State& state) {
  Mosa::CEffectParticle effect;
  using Ints = Orka::Patterns::CParametrizableAgregation<int>;
  using Floats = Orka::Patterns::CParametrizableAgregation<float>;
  static_cast<Ints&>(effect).SetValue("type", 0);
  static_cast<Ints&>(effect).SetValue("particles", 200);
  static_cast<Floats&>(effect).SetValue("radius", 2.8f);
  RenderFrames(state, effect);
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMillisecond);

}  // namespace
