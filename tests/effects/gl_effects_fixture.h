// The stage of the effects' golden pictures: the engine on a headless
// OpenGL device of a chosen size, reached through the process-wide
// framework, with recording services and a demo player; the frame opened
// over a background colour and the picture compared with the one in
// tests/golden/effects/. Without a headless OpenGL context the tests skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "engine/zef.h"
#include "engine/zef_resource.h"
#include "platform/egl_context.h"
#include "platform/gl_device.h"
#include "platform/recording_services.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/device_framework.h"
#include "tests/support/golden_image.h"

namespace Mosa::Testing {

class GLEffectsTest : public ::testing::Test {
 protected:
  GLEffectsTest(uint32_t width, uint32_t height) : width_(width), height_(height) {}

  void SetUp() override {
    std::string error;
    context_ = Orka::Platform::HeadlessContext::Create(&error);
    if (!context_) GTEST_SKIP() << "no headless OpenGL context: " << error;
    device_ = Orka::Platform::GLDevice::Create(
        width_, height_, Orka::Platform::GLDevice::Target::kOwnFramebuffer, &error);
    ASSERT_NE(device_, nullptr) << error;
    framework_ = std::make_unique<Orka::Testing::DeviceFramework>(device_.get());
    engine_ = std::make_unique<Orka::Zef::CZef>();
    Orka::Zef::CZefResource::GetResourceList().ForEach(
        [](Orka::Zef::CZefResource* resource) { resource->OnResetDevice(); });
    engine_->ResetEngine(device_.get());
    SetDemoPlayer(&player_);
  }

  // Device objects the test made must be gone before this runs.
  void TearDown() override {
    SetDemoPlayer(nullptr);
    if (engine_) {
      engine_->SetCurrentEffect(nullptr, "");
      engine_->LoseEngine();
    }
    Orka::Zef::DestroyCachedTextures();
    engine_.reset();
    framework_.reset();
    device_.reset();
    context_.reset();
  }

  // Clears the picture to background and the depth to 1, and opens the
  // scene.
  void BeginFrame(Orka::Platform::Color background) {
    device_->Clear(Orka::Platform::kClearTarget | Orka::Platform::kClearZBuffer, background,
                   1.0f, 0);
    ASSERT_TRUE(Orka::Platform::Succeeded(device_->BeginScene()));
  }

  // Ends the scene and compares the picture with the golden one of name.
  void ExpectPicture(const std::string& name) {
    device_->EndScene();
    std::vector<uint32_t> argb;
    ASSERT_TRUE(Orka::Platform::Succeeded(device_->ReadBackBuffer(&argb)));
    EXPECT_TRUE(Orka::Testing::MatchesGolden("effects", name, width_, height_, argb));
  }

  Orka::Platform::ScopedRecordingServices services_;
  std::unique_ptr<Orka::Platform::HeadlessContext> context_;
  std::unique_ptr<Orka::Platform::GLDevice> device_;
  std::unique_ptr<Orka::Testing::DeviceFramework> framework_;
  std::unique_ptr<Orka::Zef::CZef> engine_;
  CTestPlayer player_;

 private:
  uint32_t width_, height_;
};

}  // namespace Mosa::Testing
