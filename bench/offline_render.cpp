// Frames per second of offline rendering of the sample demo at 1024 x 768:
// the playback frame's work stepping through "main" at 30 frames per
// second, each frame read back, and then
//   mode 0: nothing more (the frame rate without encoding),
//   mode 1: handed to the PNG encoder pool through pixel-buffer reads, as
//           --render does,
//   mode 2: encoded on the render thread as one PNG after another with the
//           default encoding (how --render used to work).
// Needs the sample made by the build (build/sample); skips without it.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/builder_set.h"
#include "base/demo_player.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "demo/group.h"
#include "generators/mosa_mesh.h"
#include "platform/image/image_file.h"
#include "platform/output/png_sequence.h"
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

void DrawFrame(Orka::Zef::CZef* engine, Platform::GLDevice* device, Mosa::CDemo* demo, double time) {
  device->SetRenderState(Platform::RenderState::kAlphaBlendEnable, 0);
  device->SetViewport(engine->GetFullViewport());
  device->Clear(Platform::kClearTarget | Platform::kClearZBuffer, 0x00000000, 1.0f, 0);
  device->SetViewport(engine->GetPictureViewport());
  device->Clear(Platform::kClearTarget | Platform::kClearZBuffer, 0xFF969696, 1.0f, 0);
  device->BeginScene();
  for (auto& [name, mesh] : Mosa::GetMeshMap())
    if (mesh) mesh->ResetModifiers();
  demo->Render(time);
  device->EndScene();
}

void BM_OfflineRender(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const std::filesystem::path sample = std::filesystem::path(MOSA_BINARY_DIR) / "sample";
  if (!std::filesystem::exists(sample / "demo.dem")) {
    state.SkipWithError("no sample demo; build the sample target first");
    return;
  }
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(sample);
  const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                    ("mosa_bench_offline_" + std::to_string(::getpid()));
  std::filesystem::create_directories(out);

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
    const unsigned encoders = Platform::DefaultEncoderThreads();
    auto pool = std::make_unique<Platform::PngSequence>(out.string(), encoders, encoders * 2);
    const int frames = static_cast<int>(main->length * 30.0) + 1;
    uint64_t frame = 0;
    const auto desc = device->GetBackBufferDesc();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      player.time = static_cast<double>(frame % frames) / 30.0;
      DrawFrame(engine, device, player.demo.get(), player.time);
      if (mode == 1) {
        device->StartBackBufferRead();
        if (device->PendingBackBufferReads() == Platform::GLDevice::kPendingReads) {
          Platform::RenderedFrame rendered{frame, desc.width, desc.height, {}};
          device->CollectBackBufferRead(&rendered.bottomUpArgb);
          pool->Write(std::move(rendered));
        }
      } else {
        std::vector<uint32_t> pixels;
        device->ReadBackBuffer(&pixels);
        if (mode == 2)
          Platform::WritePngFile((out / Platform::OfflineFrameName(frame)).string(), desc.width,
                                 desc.height, pixels);
      }
      ++frame;
    }
    // The encoders' backlog belongs to the measured work: the frame rate
    // counts until the last file is written.
    while (device->PendingBackBufferReads() > 0) {
      Platform::RenderedFrame rendered{frame++, desc.width, desc.height, {}};
      device->CollectBackBufferRead(&rendered.bottomUpArgb);
      pool->Write(std::move(rendered));
    }
    pool->Finish();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = static_cast<double>(state.iterations()) / seconds;
  }
  Mosa::SetDemoPlayer(nullptr);
  player.demo.reset();
  gl.Stop();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(out);
}
BENCHMARK(BM_OfflineRender)
    ->ArgName("mode")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);

}  // namespace
