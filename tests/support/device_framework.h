// DeviceFramework: the smallest framework there is, for tests and
// benchmarks that drive a device themselves. It installs itself as the
// process-wide framework for its lifetime and only hands out the device it
// was given, so the engine reaches that device the way the program does;
// nothing runs and no callback is ever called.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework.h"

namespace Orka::Testing {

class DeviceFramework : public Platform::Framework {
 public:
  explicit DeviceFramework(Platform::Device* device) : device_(device) {
    Platform::SetFramework(this);
  }
  ~DeviceFramework() override { Platform::SetFramework(nullptr); }
  DeviceFramework(const DeviceFramework&) = delete;
  DeviceFramework& operator=(const DeviceFramework&) = delete;

  void SetCallbacks(const Platform::FrameworkCallbacks&) override {}
  void SetCursorSettings(bool, bool) override {}
  Platform::Result Init(bool, bool, bool) override { return Platform::kOk; }
  Platform::Result CreateWindow(const std::string&) override { return Platform::kOk; }
  Platform::Result CreateDevice(uint32_t, bool, uint32_t, uint32_t) override {
    return Platform::kOk;
  }
  Platform::Result MainLoop() override { return Platform::kOk; }
  int GetExitCode() const override { return 0; }
  void Shutdown() override {}
  Platform::Device* GetDevice() override { return device_; }
  std::string GetFrameStats() const override { return {}; }
  bool IsWindowed() const override { return true; }
  void Close() override {}

 private:
  Platform::Device* device_;
};

}  // namespace Orka::Testing
