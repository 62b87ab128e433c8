// HeadlessEngine: the engine on an OpenGL device with no window, for golden
// pictures and benchmarks. It makes an EGL surfaceless context, a GL device
// of the given size rendering into its own framebuffer, a framework that
// hands that device out, and an engine reset on it (every live resource
// first, as a device reset does). Stop() takes it all down again in the
// reverse order; device objects the caller made must be gone by then.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/zef.h"
#include "engine/zef_resource.h"
#include "platform/gl/egl_context.h"
#include "platform/gl/gl_device.h"
#include "tests/support/device_framework.h"

namespace Orka::Testing {

class HeadlessEngine {
 public:
  HeadlessEngine() = default;
  ~HeadlessEngine() { Stop(); }
  HeadlessEngine(const HeadlessEngine&) = delete;
  HeadlessEngine& operator=(const HeadlessEngine&) = delete;

  // False, with the reason in Error(), when no headless context or device
  // can be made (no Mesa EGL).
  bool Start(uint32_t width, uint32_t height) {
    context_ = Platform::HeadlessContext::Create(&error_);
    if (!context_) return false;
    device_ = Platform::GLDevice::Create(width, height,
                                         Platform::GLDevice::Target::kOwnFramebuffer, &error_);
    if (!device_) return false;
    framework_ = std::make_unique<DeviceFramework>(device_.get());
    engine_ = std::make_unique<Zef::CZef>();
    Zef::CZefResource::GetResourceList().ForEach(
        [](Zef::CZefResource* resource) { resource->OnResetDevice(); });
    engine_->ResetEngine(device_.get());
    return true;
  }

  void Stop() {
    if (engine_) {
      engine_->SetCurrentEffect(nullptr, "");
      engine_->LoseEngine();
    }
    engine_.reset();
    framework_.reset();
    device_.reset();
    context_.reset();
  }

  // For callers that switch between several GL contexts.
  void MakeCurrent() {
    if (context_) context_->MakeCurrent();
  }

  bool Ready() const { return engine_ != nullptr; }
  const std::string& Error() const { return error_; }
  Platform::GLDevice* Device() const { return device_.get(); }
  Zef::CZef* Engine() const { return engine_.get(); }

 private:
  std::unique_ptr<Platform::HeadlessContext> context_;
  std::unique_ptr<Platform::GLDevice> device_;
  std::unique_ptr<DeviceFramework> framework_;
  std::unique_ptr<Zef::CZef> engine_;
  std::string error_;
};

}  // namespace Orka::Testing
