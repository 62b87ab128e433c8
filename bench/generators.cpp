// Costs of the content generators on the headless OpenGL device: one
// evaluation of the procedural growth texture (its CPU pass alone, the
// upload of the 256 x 256 texels alone, and both through the modifier),
// and the twist and wave mesh modifiers over 10 000 vertices (the vertex
// work and the buffer upload of the output).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/mesh_geometry.h"
#include "engine/zef.h"
#include "generators/mesh_modifier_twist.h"
#include "generators/mesh_modifier_wave.h"
#include "generators/texture_modifier_empty_texture.h"
#include "tests/support/headless_engine.h"

namespace {

namespace Platform = Orka::Platform;

// The headless device with an engine on it, reset once.
struct EngineBench {
  Orka::Testing::HeadlessEngine gl;
  Platform::GLDevice* device = nullptr;
  Orka::Zef::CZef* engine = nullptr;
  std::string error;

  EngineBench() {
    if (!gl.Start(1024, 768)) {
      error = gl.Error();
      return;
    }
    device = gl.Device();
    engine = gl.Engine();
  }

  ~EngineBench() {
    // Device objects go before the device.
    Mosa::ResetGrowthTexture();
    gl.Stop();
  }

  bool Ready(benchmark::State& state) const {
    if (engine) return true;
    state.SkipWithError(("no headless OpenGL device: " + error).c_str());
    return false;
  }
};

// The growth pass alone, on texels in memory.
void BM_GrowthTextureCpuPass(benchmark::State& state) {
  std::vector<uint32_t> texels(Mosa::CTexelGrid::kSize * Mosa::CTexelGrid::kSize);
  const Mosa::CTexelGrid grid{texels.data(), Mosa::CTexelGrid::kSize * 4};
  Mosa::Growth::Seed(grid, Mosa::Growth::kFirstGround);
  for (auto _ : state) {
    Mosa::Growth::Grow(grid);
    benchmark::DoNotOptimize(texels.data());
  }
}
BENCHMARK(BM_GrowthTextureCpuPass)->Unit(benchmark::kMicrosecond);

// Locking and unlocking the shared texture without changing a texel: the
// upload of 256 x 256 texels that every evaluation pays.
void BM_GrowthTextureUpload(benchmark::State& state) {
  EngineBench h;
  if (!h.Ready(state)) return;
  Mosa::CTextureModifierEmptyTexture modifier;
  modifier.Apply(nullptr);
  Platform::Texture* texture = Mosa::GetGrowthTexture().GetDeviceTexture();
  if (!texture) {
    state.SkipWithError("the growth texture could not be made");
    return;
  }
  for (auto _ : state) {
    Platform::LockedRect locked;
    if (Platform::Succeeded(texture->LockRect(0, &locked))) texture->UnlockRect(0);
  }
}
BENCHMARK(BM_GrowthTextureUpload)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One whole evaluation through the modifier: growth pass and upload.
void BM_GrowthTextureEvaluation(benchmark::State& state) {
  EngineBench h;
  if (!h.Ready(state)) return;
  Mosa::CTextureModifierEmptyTexture modifier;
  modifier.Apply(nullptr);  // seeds
  for (auto _ : state) benchmark::DoNotOptimize(modifier.Apply(nullptr));
}
BENCHMARK(BM_GrowthTextureEvaluation)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 10 000 vertices on a grid of small triangles in the x-z plane.
void FillInput(Orka::Zef::CMeshGeometry& input) {
  constexpr uint32_t kVertices = 10'000;
  if (!input.Resize(kVertices) || !input.Lock()) return;
  Platform::SceneVertex* vertices = input.GetVertices();
  for (uint32_t i = 0; i < kVertices; ++i) {
    const float x = static_cast<float>(i % 100) * 0.02f - 1.0f;
    const float z = static_cast<float>(i / 100) * 0.02f - 1.0f;
    vertices[i] = Platform::SceneVertex{x, 0.1f * x * z, z, 0, 1, 0, x, z};
  }
  input.Unlock();
}

template <class Modifier>
void BM_MeshModifier10kVertices(benchmark::State& state) {
  EngineBench h;
  if (!h.Ready(state)) return;
  Orka::Zef::CMeshGeometry input;
  FillInput(input);
  if (input.GetVertexCount() == 0) {
    state.SkipWithError("no vertex buffer");
    return;
  }
  Modifier modifier;
  for (auto _ : state) benchmark::DoNotOptimize(modifier.Apply(&input));
  state.SetItemsProcessed(state.iterations() * input.GetVertexCount());
}
BENCHMARK(BM_MeshModifier10kVertices<Mosa::CMeshModifierTwist>)
    ->Name("BM_Twist10kVertices")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_MeshModifier10kVertices<Mosa::CMeshModifierWave>)
    ->Name("BM_Wave10kVertices")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
