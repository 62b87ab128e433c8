// A GL device on a headless EGL context for the GL device tests, with
// helpers to build screen quads and read pixels back. Tests skip with a
// clear message when the machine has no Mesa EGL.
#pragma once

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/egl_context.h"
#include "platform/gl/gl_device.h"

namespace Orka::Platform::Testing {

class GLDeviceTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kWidth = 64, kHeight = 48;

  static void SetUpTestSuite() {
    if (!context_) context_ = HeadlessContext::Create(&contextError_).release();
  }

  void SetUp() override {
    if (!context_) GTEST_SKIP() << "no headless EGL context (Mesa EGL missing?): " << contextError_;
    ASSERT_TRUE(context_->MakeCurrent());
    std::string error;
    device_ = GLDevice::Create(kWidth, kHeight, GLDevice::Target::kOwnFramebuffer, &error);
    ASSERT_TRUE(device_) << error;
    dir_ = std::filesystem::temp_directory_path() /
           ("mosa_gl_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }

  void TearDown() override {
    // No call of the test may have left GL complaining (a wrong enum, a
    // bad size): the device must only issue valid calls.
    if (device_) {
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    device_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The back buffer, top row first.
  const std::vector<uint32_t>& Read() {
    EXPECT_TRUE(Succeeded(device_->ReadBackBuffer(&pixels_)));
    return pixels_;
  }
  uint32_t Pixel(int x, int y) const { return pixels_[size_t(y) * kWidth + size_t(x)]; }

  // A screen rectangle covering pixels [left, right) x [top, bottom), with
  // the half-pixel shift the engine applies.
  static std::vector<ScreenVertex> Quad(float left, float top, float right, float bottom,
                                        Color color, float z = 0.5f) {
    return {{left - 0.5f, top - 0.5f, z, 1.0f, color, 0.0f, 0.0f},
            {right - 0.5f, top - 0.5f, z, 1.0f, color, 1.0f, 0.0f},
            {right - 0.5f, bottom - 0.5f, z, 1.0f, color, 1.0f, 1.0f},
            {left - 0.5f, bottom - 0.5f, z, 1.0f, color, 0.0f, 1.0f}};
  }

  Result DrawQuad(const std::vector<ScreenVertex>& quad) {
    device_->SetFvf(kFvfScreenVertex);
    return device_->DrawPrimitiveUP(PrimitiveType::kTriangleFan, 2, quad.data(),
                                    sizeof(ScreenVertex));
  }

  // Counts pixels inside and outside [left, right) x [top, bottom) equal to colour.
  void CountColor(Color color, int left, int top, int right, int bottom, int* inside,
                  int* outside) const {
    *inside = *outside = 0;
    for (int y = 0; y < int(kHeight); ++y)
      for (int x = 0; x < int(kWidth); ++x) {
        if (Pixel(x, y) != color) continue;
        const bool in = x >= left && x < right && y >= top && y < bottom;
        ++(in ? *inside : *outside);
      }
  }

  static inline HeadlessContext* context_ = nullptr;  // one for the whole run
  static inline std::string contextError_;
  std::unique_ptr<GLDevice> device_;
  std::vector<uint32_t> pixels_;
  std::filesystem::path dir_;
};

// Channels of an ARGB colour.
inline int ChannelOf(Color c, int shift) { return int((c >> shift) & 0xFF); }

// True when every channel of a and b differs by at most tolerance.
inline bool Near(Color a, Color b, int tolerance = 2) {
  for (int shift : {0, 8, 16, 24})
    if (std::abs(ChannelOf(a, shift) - ChannelOf(b, shift)) > tolerance) return false;
  return true;
}

}  // namespace Orka::Platform::Testing
