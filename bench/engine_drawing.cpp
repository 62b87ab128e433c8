// How many DrawScreenRect and DrawText calls per second the engine makes
// on the OpenGL device, headless at 1024 x 768. One iteration is one frame:
// a clear, many small draws in a 21 x 21 grid (441 textured rectangles, the
// count of the frozen-bars grid) or 100 short texts, and a read of
// the picture so the GL work is finished inside the timing.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/zef.h"
#include "tests/support/headless_engine.h"

namespace {

namespace Platform = Orka::Platform;
using Orka::Zef::CRect;

// The headless device with an engine on it, reset once.
struct EngineBench {
  Orka::Testing::HeadlessEngine gl;
  Platform::GLDevice* device = nullptr;
  Orka::Zef::CZef* engine = nullptr;
  Orka::Zef::CTexture textureObject;
  std::string error;

  EngineBench() {
    if (!gl.Start(1024, 768)) {
      error = gl.Error();
      return;
    }
    device = gl.Device();
    engine = gl.Engine();

    // A 64 x 64 gradient texture for the rectangles.
    auto made = device->CreateTexture(64, 64, 1, Platform::Format::kA8R8G8B8,
                                      Platform::Pool::kManaged);
    Platform::LockedRect locked;
    if (made && Platform::Succeeded(made->LockRect(0, &locked))) {
      for (uint32_t y = 0; y < 64; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(locked.bits) + y * locked.pitch);
        for (uint32_t x = 0; x < 64; ++x) row[x] = 0xFF000000u | (x * 4) << 16 | (y * 4) << 8;
      }
      made->UnlockRect(0);
    }
    textureObject.SetDeviceTexture(std::move(made));
  }

  ~EngineBench() {
    textureObject.SetDeviceTexture(nullptr);
    gl.Stop();
  }

  bool Ready() const { return engine != nullptr; }

  void Finish() {
    device->EndScene();
    device->ReadBackBuffer(&pixels);
  }

  std::vector<uint32_t> pixels;
};

void BM_DrawScreenRect(benchmark::State& state) {
  EngineBench h;
  if (!h.Ready()) {
    state.SkipWithError(("no headless OpenGL device: " + h.error).c_str());
    return;
  }
  constexpr int kGrid = 21;
  for (auto _ : state) {
    h.device->Clear(Platform::kClearTarget | Platform::kClearZBuffer, 0xFF000000, 1.0f, 0);
    h.device->BeginScene();
    h.engine->SetTexture(&h.textureObject);
    for (int y = 0; y < kGrid; ++y)
      for (int x = 0; x < kGrid; ++x) {
        const float l = float(x) / kGrid, t = float(y) / kGrid;
        h.engine->DrawScreenRect(CRect{l, l + 0.8f / kGrid, t, t + 0.8f / kGrid}, 0xFFFFFFFF);
      }
    h.Finish();
  }
  state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}
BENCHMARK(BM_DrawScreenRect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawText(benchmark::State& state) {
  EngineBench h;
  if (!h.Ready() || !h.engine->GetFont()) {
    state.SkipWithError(("no headless OpenGL device or font: " + h.error).c_str());
    return;
  }
  constexpr int kTexts = 100;
  for (auto _ : state) {
    h.device->Clear(Platform::kClearTarget | Platform::kClearZBuffer, 0xFF000000, 1.0f, 0);
    h.device->BeginScene();
    for (int i = 0; i < kTexts; ++i) {
      const float l = float(i % 10) / 10, t = float(i / 10) / 10;
      h.engine->DrawText(CRect{l, l + 0.1f, t, t + 0.1f}, "Item " + std::to_string(i),
                         0xFFFFFFFF);
    }
    h.Finish();
  }
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_DrawText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
