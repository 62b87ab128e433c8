// Textures and resource lifetimes on the GL device: lock round trips,
// derived mip levels, image files, and resources that go away while the
// device still refers to them (or after the device itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/image/image_file.h"
#include "tests/platform/gl/gl_fixture.h"

namespace Orka::Platform::Testing {
namespace {

constexpr Color kBlack = 0xFF000000;

void Fill(Texture* texture, uint32_t level, Color color) {
  LockedRect locked;
  ASSERT_EQ(texture->LockRect(level, &locked), kOk);
  const SurfaceDesc desc = texture->GetLevelDesc(level);
  for (uint32_t y = 0; y < desc.height; ++y)
    for (uint32_t x = 0; x < desc.width; ++x)
      static_cast<uint32_t*>(locked.bits)[y * uint32_t(locked.pitch) / 4 + x] = color;
  ASSERT_EQ(texture->UnlockRect(level), kOk);
}

TEST_F(GLDeviceTest, TextureLockRoundTripKeepsTexelsAndLevelSizes) {
  auto texture = device_->CreateTexture(8, 4, 0, Format::kA8R8G8B8, Pool::kManaged);
  ASSERT_TRUE(texture);
  ASSERT_EQ(texture->GetLevelCount(), 4u);  // 8x4, 4x2, 2x1, 1x1
  EXPECT_EQ(texture->GetLevelDesc(2), (SurfaceDesc{Format::kA8R8G8B8, 2, 1}));
  EXPECT_EQ(texture->GetLevelDesc(4), SurfaceDesc{});

  LockedRect locked;
  ASSERT_EQ(texture->LockRect(0, &locked), kOk);
  EXPECT_EQ(locked.pitch, 32);
  EXPECT_EQ(texture->LockRect(0, &locked), kFail);  // already locked
  auto* texels = static_cast<uint32_t*>(locked.bits);
  for (uint32_t i = 0; i < 32; ++i) texels[i] = 0x01020304u * i;
  ASSERT_EQ(texture->UnlockRect(0), kOk);
  EXPECT_EQ(texture->UnlockRect(0), kFail);
  EXPECT_EQ(texture->LockRect(9, &locked), kFail);

  ASSERT_EQ(texture->LockRect(0, &locked, true), kOk);
  texels = static_cast<uint32_t*>(locked.bits);
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(texels[i], 0x01020304u * i) << i;
  texture->UnlockRect(0);
}

TEST_F(GLDeviceTest, WritingTheTopLevelDerivesTheLowerOnes) {
  auto texture = device_->CreateTexture(16, 16, 0, Format::kA8R8G8B8, Pool::kManaged);
  ASSERT_TRUE(texture);
  Fill(texture.get(), 0, 0xFF3366CC);
  LockedRect locked;
  ASSERT_EQ(texture->LockRect(4, &locked, true), kOk);  // 1x1
  EXPECT_TRUE(Near(*static_cast<uint32_t*>(locked.bits), 0xFF3366CC, 1));
  texture->UnlockRect(4);

  // Once the program writes a lower level, it stays as written.
  Fill(texture.get(), 4, 0xFF00FF00);
  Fill(texture.get(), 0, 0xFFFFFFFF);
  ASSERT_EQ(texture->LockRect(4, &locked, true), kOk);
  EXPECT_EQ(*static_cast<uint32_t*>(locked.bits), 0xFF00FF00u);
  texture->UnlockRect(4);
}

TEST_F(GLDeviceTest, TexturesOfUnusableShapesAreRefused) {
  EXPECT_FALSE(device_->CreateTexture(0, 4, 1, Format::kA8R8G8B8, Pool::kManaged));
  EXPECT_FALSE(device_->CreateTexture(4, 4, 1, Format::kUnknown, Pool::kManaged));
  EXPECT_FALSE(device_->CreateTexture(1u << 20, 4, 1, Format::kA8R8G8B8, Pool::kDefault));
}

// A size no demo needs (a count gone wrong) is refused at once rather than
// allocated and copied.
TEST_F(GLDeviceTest, VertexBuffersOfUnusableSizesAreRefused) {
  EXPECT_FALSE(device_->CreateVertexBuffer(0, kFvfSceneVertex, Pool::kManaged));
  EXPECT_FALSE(device_->CreateVertexBuffer(0xFFFFFFE0u, kFvfSceneVertex, Pool::kManaged));
  EXPECT_FALSE(device_->CreateVertexBuffer((1u << 30) + 32, kFvfSceneVertex, Pool::kManaged));
  auto buffer = device_->CreateVertexBuffer(3 * 32, kFvfSceneVertex, Pool::kManaged);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->GetSize(), 96u);
}

TEST_F(GLDeviceTest, X8R8G8B8TexturesReadAlphaAsOpaque) {
  auto texture = device_->CreateTexture(4, 4, 1, Format::kX8R8G8B8, Pool::kManaged);
  ASSERT_TRUE(texture);
  Fill(texture.get(), 0, 0x00FF0000);  // alpha byte 0
  device_->Clear(kClearTarget | kClearZBuffer, 0xFF0000FF, 1.0f, 0);
  device_->SetRenderState(RenderState::kAlphaBlendEnable, 1);
  device_->SetRenderState(RenderState::kSrcBlend, kBlendSrcAlpha);
  device_->SetRenderState(RenderState::kDestBlend, kBlendInvSrcAlpha);
  device_->SetTexture(0, texture.get());
  DrawQuad(Quad(0, 0, 4, 4, 0xFFFFFFFF));
  Read();
  EXPECT_EQ(Pixel(1, 1), 0xFFFF0000);
}

TEST_F(GLDeviceTest, TextureFromFileHasTheImageAndAFullChain) {
  std::vector<uint32_t> image(4 * 4);
  for (uint32_t i = 0; i < image.size(); ++i) image[i] = 0xFF000000u | (i * 0x0F0A05u);
  ASSERT_TRUE(WritePngFile(Path("t.png"), 4, 4, image));
  auto texture = device_->CreateTextureFromFile(Path("t.png"), Pool::kDefault);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->GetLevelCount(), 3u);
  EXPECT_EQ(texture->GetLevelDesc(0), (SurfaceDesc{Format::kA8R8G8B8, 4, 4}));
  LockedRect locked;
  ASSERT_EQ(texture->LockRect(0, &locked, true), kOk);
  const auto* texels = static_cast<const uint32_t*>(locked.bits);
  EXPECT_EQ(std::vector<uint32_t>(texels, texels + 16), image);
  texture->UnlockRect(0);

  // Drawn one texel per pixel, top row first.
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  device_->SetTexture(0, texture.get());
  DrawQuad(Quad(0, 0, 4, 4, 0xFFFFFFFF));
  Read();
  EXPECT_EQ(Pixel(0, 0), image[0]);
  EXPECT_EQ(Pixel(3, 0), image[3]);
  EXPECT_EQ(Pixel(2, 3), image[14]);
}

TEST_F(GLDeviceTest, TextureFromMissingOrBrokenFileIsNull) {
  EXPECT_FALSE(device_->CreateTextureFromFile(Path("missing.png"), Pool::kDefault));
  std::ofstream(Path("broken.jpg")) << "not a jpeg";
  EXPECT_FALSE(device_->CreateTextureFromFile(Path("broken.jpg"), Pool::kDefault));
}

TEST_F(GLDeviceTest, ReleasedStageTextureLeavesDrawingUntextured) {
  auto texture = device_->CreateTexture(1, 1, 1, Format::kA8R8G8B8, Pool::kManaged);
  Fill(texture.get(), 0, 0xFF0000FF);
  device_->SetTexture(0, texture.get());
  texture.reset();
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  ASSERT_EQ(DrawQuad(Quad(0, 0, 4, 4, 0xFF00FF00)), kOk);
  Read();
  EXPECT_EQ(Pixel(1, 1), 0xFF00FF00);
}

TEST_F(GLDeviceTest, ResourcesMayOutliveTheDevice) {
  auto texture = device_->CreateTexture(4, 4, 1, Format::kA8R8G8B8, Pool::kManaged);
  auto buffer = device_->CreateVertexBuffer(64, kFvfSceneVertex, Pool::kManaged);
  auto font = device_->CreateFont(FontDesc{"Arial", -12, 0, 400, 1, false});
  auto line = device_->CreateLine();
  ASSERT_TRUE(texture && buffer && font && line);
  device_.reset();
  LockedRect locked;
  EXPECT_EQ(texture->LockRect(0, &locked), kFail);
  void* data = nullptr;
  EXPECT_EQ(buffer->Lock(&data), kFail);
  EXPECT_EQ(font->DrawText("x", PixelRect{0, 0, 10, 10}, 0, 0xFFFFFFFF), 0);
  const LinePoint points[2] = {{0, 0}, {5, 5}};
  EXPECT_EQ(line->Draw(points, 2, 0xFFFFFFFF), kFail);
}

TEST_F(GLDeviceTest, LinesDrawPolylinesInPixels) {
  auto line = device_->CreateLine();
  const LinePoint points[3] = {{4, 10}, {20, 10}, {20, 30}};
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  ASSERT_EQ(line->Begin(), kOk);
  ASSERT_EQ(line->Draw(points, 3, 0xFF00FF00), kOk);
  ASSERT_EQ(line->End(), kOk);
  Read();
  for (int x = 5; x < 20; ++x) EXPECT_EQ(Pixel(x, 10), 0xFF00FF00) << x;
  for (int y = 11; y < 30; ++y) EXPECT_EQ(Pixel(20, y), 0xFF00FF00) << y;
  EXPECT_EQ(Pixel(10, 11), kBlack);

  // Wider lines cover their width across the segment.
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  ASSERT_EQ(line->SetWidth(3.0f), kOk);
  EXPECT_EQ(line->SetWidth(0.0f), kFail);
  line->Draw(points, 2, 0xFF00FF00);
  Read();
  for (int y = 9; y <= 11; ++y) EXPECT_EQ(Pixel(12, y), 0xFF00FF00) << y;
  EXPECT_EQ(Pixel(12, 13), kBlack);
}

// The polylines of one Begin and End go to GL at End, streamed together
// (segments of two points in one line list): every picture is the one of
// each polyline drawn on its own, overlaps blended in drawing order.
TEST_F(GLDeviceTest, LinesOfOneBeginAndEndDrawAsEachOnItsOwn) {
  struct Polyline {
    std::vector<LinePoint> points;
    Color color;
  };
  struct Case {
    const char* name;
    float width;
    std::vector<Polyline> lines;
    uint64_t drawCalls;  // between Begin and End
  };
  const Color kRed = 0x80FF0000, kGreen = 0xC000FF00, kBlue = 0xFF0000FF;
  const Case cases[] = {
      {"crossing segments",
       1.0f,
       {{{{2, 2}, {60, 40}}, kRed}, {{{2, 40}, {60, 2}}, kGreen}, {{{30, 1}, {30, 47}}, kBlue},
        {{{1, 20}, {63, 21}}, kRed}},
       1},
      {"polylines between segments",
       1.0f,
       {{{{3, 3}, {40, 3}}, kGreen},
        {{{5, 30}, {20, 10}, {50, 44}}, kRed},
        {{{10, 1}, {10, 46}}, kBlue},
        {{{40, 40}, {41, 40}}, kRed},
        {{{0, 0}, {63, 47}, {0, 47}}, kGreen}},
       4},
      {"wide lines",
       3.0f,
       {{{{4, 4}, {60, 30}}, kRed}, {{{4, 30}, {60, 4}, {30, 44}}, kGreen},
        {{{8, 8}, {8, 8}}, kBlue}},
       2},
  };
  for (const Case& c : cases) {
    auto line = device_->CreateLine();
    ASSERT_EQ(line->SetWidth(c.width), kOk) << c.name;
    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    for (const Polyline& polyline : c.lines) {
      ASSERT_EQ(line->Begin(), kOk);
      ASSERT_EQ(line->Draw(polyline.points.data(), uint32_t(polyline.points.size()),
                           polyline.color),
                kOk);
      ASSERT_EQ(line->End(), kOk);
    }
    const std::vector<uint32_t> alone = Read();

    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    device_->ResetCounters();
    ASSERT_EQ(line->Begin(), kOk);
    for (const Polyline& polyline : c.lines)
      ASSERT_EQ(line->Draw(polyline.points.data(), uint32_t(polyline.points.size()),
                           polyline.color),
                kOk);
    EXPECT_EQ(device_->GetCounters().drawCalls, 0u) << c.name << ": drawn before End";
    ASSERT_EQ(line->End(), kOk);
    EXPECT_EQ(device_->GetCounters().drawCalls, c.drawCalls) << c.name;
    const std::vector<uint32_t> together = Read();
    EXPECT_NE(std::count(alone.begin(), alone.end(), kBlack), ptrdiff_t(alone.size()))
        << c.name << ": nothing drawn";
    EXPECT_EQ(together, alone) << c.name;
  }
}

// A texture or buffer kept past its device (a process-wide texture, say)
// and then handed to a newer device is not one of its resources: it draws
// as no texture, and a draw from the buffer fails, instead of touching a
// device that is gone.
TEST_F(GLDeviceTest, ResourcesOfAGoneDeviceAreNotUsedByANewOne) {
  // Devices on one context follow each other, as when the program makes a
  // new one: the fixture's device is made again after the first has gone.
  device_.reset();
  std::string error;
  auto gone = GLDevice::Create(16, 16, GLDevice::Target::kOwnFramebuffer, &error);
  ASSERT_TRUE(gone) << error;
  auto texture = gone->CreateTexture(4, 4, 1, Format::kA8R8G8B8, Pool::kManaged);
  auto buffer = gone->CreateVertexBuffer(3 * sizeof(SceneVertex), kFvfSceneVertex, Pool::kManaged);
  ASSERT_TRUE(texture && buffer);
  LockedRect locked;
  ASSERT_EQ(texture->LockRect(0, &locked), kOk);
  for (int i = 0; i < 16; ++i) static_cast<uint32_t*>(locked.bits)[i] = 0xFFFF0000;
  ASSERT_EQ(texture->UnlockRect(0), kOk);
  gone.reset();
  device_ = GLDevice::Create(kWidth, kHeight, GLDevice::Target::kOwnFramebuffer, &error);
  ASSERT_TRUE(device_) << error;

  device_->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  device_->SetTexture(0, texture.get());
  ASSERT_EQ(DrawQuad(Quad(0, 0, 8, 8, 0xFF00FF00)), kOk);
  Read();
  EXPECT_EQ(Pixel(4, 4), 0xFF00FF00u) << "drawn untextured, in the vertex colour";

  device_->SetFvf(kFvfSceneVertex);
  device_->SetStreamSource(0, buffer.get(), 0, sizeof(SceneVertex));
  EXPECT_FALSE(Succeeded(device_->DrawPrimitive(PrimitiveType::kTriangleList, 0, 1)));
}

}  // namespace
}  // namespace Orka::Platform::Testing
