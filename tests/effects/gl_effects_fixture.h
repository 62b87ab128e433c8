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
#include "platform/services/recording_services.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/headless_engine.h"
#include "tests/support/golden_image.h"

namespace Mosa::Testing {

class GLEffectsTest : public ::testing::Test {
 protected:
  GLEffectsTest(uint32_t width, uint32_t height) : width_(width), height_(height) {}

  void SetUp() override {
    if (!gl_.Start(width_, height_)) GTEST_SKIP() << "no headless OpenGL device: " << gl_.Error();
    device_ = gl_.Device();
    engine_ = gl_.Engine();
    SetDemoPlayer(&player_);
  }

  // Device objects the test made must be gone before this runs.
  void TearDown() override {
    SetDemoPlayer(nullptr);
    Orka::Zef::DestroyCachedTextures();
    gl_.Stop();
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
  Orka::Testing::HeadlessEngine gl_;
  Orka::Platform::GLDevice* device_ = nullptr;
  Orka::Zef::CZef* engine_ = nullptr;
  CTestPlayer player_;

 private:
  uint32_t width_, height_;
};

}  // namespace Mosa::Testing
