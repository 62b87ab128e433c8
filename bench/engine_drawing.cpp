// How many DrawScreenRect and DrawText calls per second the engine makes
// on the OpenGL device, headless at 1024 x 768. One iteration is one frame:
// a clear, many small draws in a 21 x 21 grid (441 textured rectangles, the
// count of the design's draw-loop anchor) or 100 short texts, and a read of
// the picture so the GL work is finished inside the timing.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/zef.h"
#include "engine/zef_resource.h"
#include "platform/egl_context.h"
#include "platform/gl_device.h"
#include "tests/support/device_framework.h"

namespace {

namespace Platform = Orka::Platform;
using Orka::Zef::CRect;

// The headless device with an engine on it, reset once.
struct HeadlessEngine {
  std::unique_ptr<Platform::HeadlessContext> context;
  std::unique_ptr<Platform::GLDevice> device;
  std::unique_ptr<Orka::Testing::DeviceFramework> framework;
  std::unique_ptr<Orka::Zef::CZef> engine;
  Orka::Zef::CTexture textureObject;
  std::string error;

  HeadlessEngine() {
    context = Platform::HeadlessContext::Create(&error);
    if (!context) return;
    device = Platform::GLDevice::Create(1024, 768, Platform::GLDevice::Target::kOwnFramebuffer,
                                        &error);
    if (!device) return;
    framework = std::make_unique<Orka::Testing::DeviceFramework>(device.get());
    engine = std::make_unique<Orka::Zef::CZef>();
    Orka::Zef::CZefResource::GetResourceList().ForEach(
        [](Orka::Zef::CZefResource* resource) { resource->OnResetDevice(); });
    engine->ResetEngine(device.get());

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

  ~HeadlessEngine() {
    if (engine) engine->LoseEngine();
    textureObject.SetDeviceTexture(nullptr);
    engine.reset();
    framework.reset();
    device.reset();
  }

  bool Ready() const { return engine != nullptr; }

  void Finish() {
    device->EndScene();
    device->ReadBackBuffer(&pixels);
  }

  std::vector<uint32_t> pixels;
};

void BM_DrawScreenRect(benchmark::State& state) {
  HeadlessEngine h;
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
  HeadlessEngine h;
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
