// Fixtures of the engine tests: an engine object on a given device, reached
// the way the program reaches it (through the process-wide framework), with
// device resets and losses delivered in the frame glue's order, the system
// services replaced by recorders, and effects of the recording device.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/texture.h"
#include "engine/zef.h"
#include "engine/zef_resource.h"
#include "platform/recording/recording_device.h"
#include "platform/services/recording_services.h"
#include "tests/support/device_framework.h"

namespace engine_test {

using Orka::Testing::DeviceFramework;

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

  // An effect of the recording device with the technique "Specular", made
  // from a file written for the purpose.
  std::unique_ptr<Orka::Platform::Effect> MakeEffect() {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("mosa_engine_" + std::to_string(::getpid()) + ".fx");
    std::ofstream(path) << "technique Specular\n";
    auto effect = device.CreateEffectFromFile(path.string(), nullptr);
    std::filesystem::remove(path);
    return effect;
  }

  Orka::Platform::ScopedRecordingServices services;
  Orka::Platform::RecordingDevice device{1024, 768};
  DeviceFramework framework{&device};
  Orka::Zef::CZef engine;
};

}  // namespace engine_test
