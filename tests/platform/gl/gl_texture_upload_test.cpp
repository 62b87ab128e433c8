// When the GL device's textures reach GL: texels written through locks go
// up when a draw samples the texture, so a texture rewritten many times
// between draws is uploaded once, and every draw still sees what was
// written before it.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/gl/gl_fixture.h"

namespace Orka::Platform::Testing {
namespace {

constexpr Color kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Fills level 0 of a texture with one colour.
void Fill(Texture& texture, Color color) {
  LockedRect locked;
  ASSERT_EQ(texture.LockRect(0, &locked), kOk);
  const SurfaceDesc desc = texture.GetLevelDesc(0);
  for (uint32_t i = 0; i < desc.width * desc.height; ++i)
    static_cast<uint32_t*>(locked.bits)[i] = color;
  ASSERT_EQ(texture.UnlockRect(0), kOk);
}

TEST_F(GLDeviceTest, EachDrawSamplesTheTexelsWrittenBeforeIt) {
  auto texture = device_->CreateTexture(4, 4, 1, Format::kA8R8G8B8, Pool::kManaged);
  ASSERT_TRUE(texture);
  device_->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  device_->SetTexture(0, texture.get());
  Fill(*texture, kRed);
  Fill(*texture, kGreen);  // only the last write before the draw counts
  ASSERT_EQ(DrawQuad(Quad(0, 0, 8, 8, 0xFFFFFFFF)), kOk);
  Fill(*texture, kBlue);
  ASSERT_EQ(DrawQuad(Quad(8, 0, 16, 8, 0xFFFFFFFF)), kOk);
  Read();
  EXPECT_EQ(Pixel(4, 4), kGreen);
  EXPECT_EQ(Pixel(12, 4), kBlue);
}

TEST_F(GLDeviceTest, LowerLevelsFollowATopLevelNotYetDrawn) {
  auto texture = device_->CreateTexture(4, 4, 0, Format::kA8R8G8B8, Pool::kManaged);
  ASSERT_TRUE(texture);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  Fill(*texture, kBlue);
  // No draw has uploaded the top level; the derived level still shows it.
  LockedRect locked;
  ASSERT_EQ(texture->LockRect(2, &locked, true), kOk);
  EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[0], kBlue);
  EXPECT_EQ(texture->UnlockRect(2), kOk);
}

}  // namespace
}  // namespace Orka::Platform::Testing
