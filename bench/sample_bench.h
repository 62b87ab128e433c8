// The sample demo (build/sample) loaded on a headless engine at 1024 x 768,
// for the benchmarks that play it: the work folder, the builders, the
// engine, the demo player and the playback frame's drawing, set up and
// given back in one place.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/builder_set.h"
#include "base/demo_player.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "demo/group.h"
#include "generators/mosa_mesh.h"
#include "tests/support/headless_engine.h"

namespace Mosa::Bench {

class SamplePlayer : public IDemoPlayer {
 public:
  double GetDemoTime() const override { return time; }
  CDemo* GetDemo() const override { return demo.get(); }

  double time = 0.0;
  std::unique_ptr<CDemo> demo;
};

class SampleBench {
 public:
  // Skips the benchmark, with the reason, when there is no sample, no
  // headless device or no "main"; Ready() tells.
  explicit SampleBench(benchmark::State& state) {
    const std::filesystem::path sample = std::filesystem::path(MOSA_BINARY_DIR) / "sample";
    if (!std::filesystem::exists(sample / "demo.dem")) {
      state.SkipWithError("no sample demo; build the sample target first");
      return;
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(sample);
    builders_ = std::make_unique<Orka::App::CBuilderSet>();
    if (!gl_.Start(1024, 768)) {
      state.SkipWithError(("no headless OpenGL device: " + gl_.Error()).c_str());
      return;
    }
    SetDemoPlayer(&player_);
    player_.demo = LoadDemo("demo.dem");
    main_ = player_.demo ? player_.demo->FindGroup("main") : nullptr;
    if (!main_) state.SkipWithError("the sample demo has no \"main\"");
  }
  ~SampleBench() {
    if (GetDemoPlayer() == &player_) SetDemoPlayer(nullptr);
    player_.demo.reset();
    gl_.Stop();
    if (!previous_.empty()) std::filesystem::current_path(previous_);
  }
  SampleBench(const SampleBench&) = delete;
  SampleBench& operator=(const SampleBench&) = delete;

  bool Ready() const { return main_ != nullptr; }
  // Frames of "main" at 30 frames per second.
  int Frames() const { return static_cast<int>(main_->length * 30.0) + 1; }
  Orka::Platform::GLDevice* Device() { return gl_.Device(); }
  CDemo& Demo() { return *player_.demo; }
  CGroup* Main() const { return main_; }

  // The playback frame's work at time: both clears, the per-frame reset of
  // the mesh stacks, the demo.
  void DrawFrame(double time) {
    namespace Platform = Orka::Platform;
    Orka::Zef::CZef* engine = gl_.Engine();
    Platform::GLDevice* device = gl_.Device();
    player_.time = time;
    device->SetRenderState(Platform::RenderState::kAlphaBlendEnable, 0);
    device->SetViewport(engine->GetFullViewport());
    device->Clear(Platform::kClearTarget | Platform::kClearZBuffer, 0x00000000, 1.0f, 0);
    device->SetViewport(engine->GetPictureViewport());
    device->Clear(Platform::kClearTarget | Platform::kClearZBuffer, 0xFF969696, 1.0f, 0);
    device->BeginScene();
    for (auto& [name, mesh] : GetMeshMap())
      if (mesh) mesh->ResetModifiers();
    player_.demo->Render(time);
    device->EndScene();
  }

 private:
  std::filesystem::path previous_;
  std::unique_ptr<Orka::App::CBuilderSet> builders_;
  Orka::Testing::HeadlessEngine gl_;
  SamplePlayer player_;
  CGroup* main_ = nullptr;
};

}  // namespace Mosa::Bench
