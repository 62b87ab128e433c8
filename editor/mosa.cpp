// The editor application's playback frame and demo ownership.
#include "editor/mosa.h"

#include "demo/demo_document.h"
#include "generators/mosa_mesh.h"
#include "platform/services.h"

namespace Mosa {

namespace Platform = Orka::Platform;

CMosa::CMosa() : demo(std::make_unique<CDemo>()) { SetDemoPlayer(this); }

CMosa::~CMosa() {
  if (GetDemoPlayer() == this) SetDemoPlayer(nullptr);
}

int CMosa::OnFrameRender(double, const std::string&) {
  Platform::Device* device = GetDevice();
  if (device) {
    // The frame glue began the scene after clearing the whole target; clear
    // again outside a scene: black everywhere, grey in the picture area.
    device->EndScene();
    device->SetRenderState(Platform::RenderState::kAlphaBlendEnable, 0);
    const uint32_t targetAndDepth = Platform::kClearTarget | Platform::kClearZBuffer;
    device->SetViewport(GetFullViewport());
    device->Clear(targetAndDepth, 0x00000000, 1.0f, 0);
    device->SetViewport(GetPictureViewport());
    device->Clear(targetAndDepth, 0xFF969696, 1.0f, 0);
    device->BeginScene();
  }

  // Mesh stacks run at most once per frame: clear last frame's marks.
  for (const auto& [key, mesh] : GetMeshMap()) {
    if (mesh) mesh->ResetModifiers();
  }

  if (firstFrame_) {
    LoadDemo(kDefaultDocument);
    firstFrame_ = false;
    return 0;
  }

  const uint32_t now = Platform::GetTimer().Milliseconds();
  if (!clockStarted_) {
    t0_ = now;
    clockStarted_ = true;
  }
  // Unsigned difference: the count wraps at 2^32 ms, the demo time does not.
  demoTime = static_cast<uint32_t>(now - t0_) * 0.001;

  // Without a "main" group the demo has no end; it plays (draws nothing)
  // until the window closes.
  const CGroup* main = demo->FindGroup("main");
  if (main && main->length < demoTime) {
    Platform::GetProcessExit().Exit(0);
    return 0;
  }

  demo->Render(demoTime);
  return 0;
}

void CMosa::LoadDemo(const std::string& fileName) {
  std::unique_ptr<CDemo> loaded = Mosa::LoadDemo(fileName);
  replacedDemos_.push_back(std::move(demo));
  demo = std::move(loaded);
}

IEffect* CMosa::AddEffect(const std::string& className, const std::string& name,
                          const std::string& groupName, double start, double end,
                          int32_t layer) {
  return demo->AddEffect(className, name, groupName, start, end, layer);
}

}  // namespace Mosa
