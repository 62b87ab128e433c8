// Fixtures of the engine tests: an engine object on a given device, reached
// the way the program reaches it (through the process-wide framework), with
// device resets and losses delivered in the frame glue's order, and the
// system services replaced by recorders.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/texture.h"
#include "engine/zef.h"
#include "engine/zef_resource.h"
#include "platform/framework.h"
#include "platform/recording_device.h"
#include "platform/recording_services.h"

namespace engine_test {

// A framework that only hands out a device; nothing runs.
class DeviceFramework : public Orka::Platform::Framework {
 public:
  explicit DeviceFramework(Orka::Platform::Device* device) : device_(device) {
    Orka::Platform::SetFramework(this);
  }
  ~DeviceFramework() override { Orka::Platform::SetFramework(nullptr); }

  void SetCallbacks(const Orka::Platform::FrameworkCallbacks&) override {}
  void SetCursorSettings(bool, bool) override {}
  Orka::Platform::Result Init(bool, bool, bool) override { return Orka::Platform::kOk; }
  Orka::Platform::Result CreateWindow(const std::string&) override {
    return Orka::Platform::kOk;
  }
  Orka::Platform::Result CreateDevice(uint32_t, bool, uint32_t, uint32_t) override {
    return Orka::Platform::kOk;
  }
  Orka::Platform::Result MainLoop() override { return Orka::Platform::kOk; }
  int GetExitCode() const override { return 0; }
  void Shutdown() override {}
  Orka::Platform::Device* GetDevice() override { return device_; }
  std::string GetFrameStats() const override { return {}; }
  bool IsWindowed() const override { return true; }
  void Close() override {}

 private:
  Orka::Platform::Device* device_;
};

// Device events as the frame glue delivers them: resources first, then the
// engine.
inline void ResetDevice(Orka::Zef::CZef& engine, Orka::Platform::Device* device) {
  Orka::Zef::CZefResource::GetResourceList().ForEach(
      [](Orka::Zef::CZefResource* resource) { resource->OnResetDevice(); });
  engine.ResetEngine(device);
}

inline void LoseDevice(Orka::Zef::CZef& engine) {
  Orka::Zef::CZefResource::GetResourceList().ForEach(
      [](Orka::Zef::CZefResource* resource) { resource->OnLostDevice(); });
  engine.LoseEngine();
}

// The engine on a recording device of 1024 x 768, reset once.
class RecordingEngineTest : public ::testing::Test {
 protected:
  RecordingEngineTest() { ResetDevice(engine, &device); }
  ~RecordingEngineTest() override {
    // Shared textures a test left behind must not reach the next test.
    Orka::Zef::DestroyCachedTextures();
  }

  void Reset() { ResetDevice(engine, &device); }
  void Lose() { LoseDevice(engine); }

  Orka::Platform::ScopedRecordingServices services;
  Orka::Platform::RecordingDevice device{1024, 768};
  DeviceFramework framework{&device};
  Orka::Zef::CZef engine;
};

}  // namespace engine_test
