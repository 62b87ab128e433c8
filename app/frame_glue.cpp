// The framework glue: device events, the frame and the wiring of the
// callbacks.
#include "app/frame_glue.h"

#include <string>

#include "app/application.h"
#include "app/input_routing.h"
#include "engine/texture.h"
#include "engine/zef_resource.h"
#include "platform/file_watch.h"

namespace Orka::App {

namespace {
// Turns the framework's callbacks into calls on the application, the engine and the live
// resources. MakeFrameGlue() fills the table that the CApplication constructor passes on; after
// that the framework drives these functions as the device comes and goes and as frames are due.
// The handlers that need the application look it up on each call and return early when there is
// none. RenderFrame() carries one frame from the changed files through clearing and drawing to the
// end of the scene.
constexpr Platform::Color kFrameClearColor = 0x000000FF;
constexpr uint32_t kVertexShader11 = 0x0101;
}  // namespace

Platform::FrameworkCallbacks MakeFrameGlue() {
  Platform::FrameworkCallbacks glue;
  glue.isDeviceAcceptable = IsDeviceAcceptable;
  glue.modifyDeviceSettings = ModifyDeviceSettings;
  glue.deviceCreated = OnDeviceCreated;
  glue.deviceReset = OnDeviceReset;
  glue.deviceLost = OnDeviceLost;
  glue.deviceDestroyed = OnDeviceDestroyed;
  glue.frameMove = OnFrameMove;
  glue.frameRender = [](Platform::Device* device, double time, float elapsed) {
    RenderFrame(device, time, elapsed);
  };
  glue.keyboard = OnKeyboard;
  glue.windowMessage = OnWindowMessage;
  glue.closeRequested = [] {
    CApplication* app = GetApplication();
    return !app || app->OnCloseRequest();
  };
  return glue;
}

bool IsDeviceAcceptable(const Platform::DeviceCaps& caps, Platform::Format /*adapterFormat*/,
                        Platform::Format /*backBufferFormat*/, bool /*windowed*/) {
  return caps.postPixelShaderBlending;
}

bool ModifyDeviceSettings(Platform::DeviceSettings* settings, const Platform::DeviceCaps& caps) {
  if (!settings) return false;
  uint32_t flags;
  // Both conditions are needed: hardware transform with vertex shaders below 1.1 still falls back
  // to software processing.
  if (caps.hardwareTransformAndLight && caps.vertexShaderVersion >= kVertexShader11) {
    flags = Platform::kBehaviorHardwareVertexProcessing;
    // The pure device flag is added only to hardware processing, which Direct3D requires of a pure
    // device.
    if (caps.pureDevice) flags |= Platform::kBehaviorPureDevice;
  } else {
    flags = Platform::kBehaviorSoftwareVertexProcessing;
  }
  settings->behaviorFlags = flags | Platform::kBehaviorMultithreaded;
  return true;
}

Platform::Result OnDeviceCreated(Platform::Device* /*device*/,
                                 const Platform::SurfaceDesc& /*backBuffer*/) {
  if (CApplication* app = GetApplication()) app->OnCreateDevice();
  return Platform::kOk;
}

Platform::Result OnDeviceReset(Platform::Device* device,
                               const Platform::SurfaceDesc& /*backBuffer*/) {
  CApplication* app = GetApplication();
  if (!app) return Platform::kOk;
  // Resources come first, so that they have been reset by the time the engine and the
  // application's own OnResetDevice run.
  Zef::CZefResource::GetResourceList().ForEach(
      [](Zef::CZefResource* resource) { resource->OnResetDevice(); });
  app->ResetEngine(device);
  app->OnResetDevice();
  return Platform::kOk;
}

void OnDeviceLost() {
  CApplication* app = GetApplication();
  if (!app) return;
  Zef::CZefResource::GetResourceList().ForEach(
      [](Zef::CZefResource* resource) { resource->OnLostDevice(); });
  app->OnLostDevice();
  // The engine goes last, after the application's handler, so that handler runs before the engine
  // has dealt with the loss.
  app->LoseEngine();
}

void OnDeviceDestroyed() {
  if (!GetApplication()) return;
  Zef::CZefResource::GetResourceList().ForEach(
      [](Zef::CZefResource* resource) { resource->OnDestroyDevice(); });
}

void OnFrameMove(double /*time*/, float /*elapsed*/) {}

Platform::Result RenderFrame(Platform::Device* device, double time, float /*elapsed*/) {
  CApplication* app = GetApplication();
  if (!app || !device) return Platform::kFail;

  // Files changed on disk since the last frame: textures load again here,
  // everything else made from a file when its maker next runs.
  Zef::ReloadChangedTextures(Platform::TakeFileChanges());

  device->Clear(Platform::kClearTarget | Platform::kClearZBuffer, kFrameClearColor, 1.0f, 0);
  // Runs outside BeginScene and EndScene, and after the clear, so work done here must not rely on
  // an open scene.
  app->OnPreRender(time);

  const Platform::Result begun = device->BeginScene();
  // Returns without EndScene because no scene was opened; OnFrameRender is skipped, though
  // OnPreRender has already run.
  if (!Platform::Succeeded(begun)) return begun;

  Platform::Framework* framework = Platform::GetFramework();
  // Without a framework the application gets an empty statistics string and still draws.
  const std::string frameStats = framework ? framework->GetFrameStats() : std::string();
  app->OnFrameRender(time, frameStats);

  return device->EndScene();
}

// Keys reach the application through the window messages.
void OnKeyboard(int32_t /*key*/, bool /*down*/, bool /*altDown*/) {}

}  // namespace Orka::App
