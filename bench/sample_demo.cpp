// Frames per second of the sample demo drawn headless at 1024 x 768: each
// iteration is the playback frame's work for one frame (both clears, the
// per-frame reset of the mesh stacks, the demo at the frame's time) stepping
// through the whole of "main" at 30 frames per second, without writing
// frames. Needs the sample made by the build (build/sample); skips without it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/builder_set.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "base/demo_player.h"
#include "demo/group.h"
#include "generators/mosa_mesh.h"
#include "tests/support/headless_engine.h"

namespace {

namespace Platform = Orka::Platform;

class BenchPlayer : public Mosa::IDemoPlayer {
 public:
  double GetDemoTime() const override { return time; }
  Mosa::CDemo* GetDemo() const override { return demo.get(); }

  double time = 0.0;
  std::unique_ptr<Mosa::CDemo> demo;
};

void BM_SampleDemoFrame(benchmark::State& state) {
  const std::filesystem::path sample = std::filesystem::path(MOSA_BINARY_DIR) / "sample";
  if (!std::filesystem::exists(sample / "demo.dem")) {
    state.SkipWithError("no sample demo; build the sample target first");
    return;
  }
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(sample);

  Orka::App::CBuilderSet builders;
  Orka::Testing::HeadlessEngine gl;
  if (!gl.Start(1024, 768)) {
    state.SkipWithError(("no headless OpenGL device: " + gl.Error()).c_str());
    std::filesystem::current_path(previous);
    return;
  }
  BenchPlayer player;
  Mosa::SetDemoPlayer(&player);
  player.demo = Mosa::LoadDemo("demo.dem");
  Mosa::CGroup* main = player.demo ? player.demo->FindGroup("main") : nullptr;
  if (!main) {
    state.SkipWithError("the sample demo has no \"main\"");
  } else {
    Orka::Zef::CZef* engine = gl.Engine();
    Platform::GLDevice* device = gl.Device();
    int frame = 0;
    const int frames = static_cast<int>(main->length * 30.0) + 1;
    for (auto _ : state) {
      player.time = (frame++ % frames) / 30.0;
      device->SetRenderState(Platform::RenderState::kAlphaBlendEnable, 0);
      device->SetViewport(engine->GetFullViewport());
      device->Clear(Platform::kClearTarget | Platform::kClearZBuffer, 0x00000000, 1.0f, 0);
      device->SetViewport(engine->GetPictureViewport());
      device->Clear(Platform::kClearTarget | Platform::kClearZBuffer, 0xFF969696, 1.0f, 0);
      device->BeginScene();
      for (auto& [name, mesh] : Mosa::GetMeshMap())
        if (mesh) mesh->ResetModifiers();
      player.demo->Render(player.time);
      device->EndScene();
      std::vector<uint32_t> pixels;
      device->ReadBackBuffer(&pixels);  // the frame is finished inside the timing
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
  }
  Mosa::SetDemoPlayer(nullptr);
  player.demo.reset();
  gl.Stop();
  std::filesystem::current_path(previous);
}
BENCHMARK(BM_SampleDemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace
