// Sampler states of the GL device: Direct3D's defaults (point filtering,
// no mip filter, wrap addressing) on every stage, what each filter and
// address mode samples, and text that samples its own atlas whatever the
// stages say.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "tests/platform/gl/gl_fixture.h"

namespace Orka::Platform::Testing {
namespace {

constexpr Color kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00,
                kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

class GLSamplerTest : public GLDeviceTest {
 protected:
  // A texture of levels levels, each filled with its own colour (the
  // program's own levels, kept as written).
  std::unique_ptr<Texture> Levels(uint32_t size, const std::vector<Color>& colors) {
    auto texture = device_->CreateTexture(size, size, uint32_t(colors.size()),
                                          Format::kA8R8G8B8, Pool::kManaged);
    EXPECT_TRUE(texture);
    if (!texture) return nullptr;
    for (uint32_t level = 0; level < colors.size(); ++level) {
      LockedRect locked;
      EXPECT_EQ(texture->LockRect(level, &locked), kOk);
      const SurfaceDesc desc = texture->GetLevelDesc(level);
      for (uint32_t i = 0; i < desc.width * desc.height; ++i)
        static_cast<uint32_t*>(locked.bits)[i] = colors[level];
      texture->UnlockRect(level);
    }
    return texture;
  }

  // A row of texels, one level.
  std::unique_ptr<Texture> Row(const std::vector<Color>& texels) {
    auto texture = device_->CreateTexture(uint32_t(texels.size()), 1, 1, Format::kA8R8G8B8,
                                          Pool::kManaged);
    EXPECT_TRUE(texture);
    if (!texture) return nullptr;
    LockedRect locked;
    EXPECT_EQ(texture->LockRect(0, &locked), kOk);
    for (size_t i = 0; i < texels.size(); ++i) static_cast<uint32_t*>(locked.bits)[i] = texels[i];
    texture->UnlockRect(0);
    return texture;
  }

  // Draws texture over pixels [0, right) x [0, bottom) with u running from
  // 0 to uEnd, on a black picture.
  void Draw(Texture* texture, float right, float bottom, float uEnd = 1.0f) {
    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    std::vector<ScreenVertex> quad = Quad(0, 0, right, bottom, kWhite);
    quad[1].u = quad[2].u = uEnd;
    device_->SetTexture(0, texture);
    ASSERT_EQ(DrawQuad(quad), kOk);
    Read();
  }

  void Set(uint32_t stage, SamplerState state, uint32_t value) {
    ASSERT_EQ(device_->SetSamplerState(stage, state, value), kOk);
  }
};

TEST_F(GLSamplerTest, EveryStageStartsAtDirect3DsDefaultsAndUnknownValuesFail) {
  const SamplerStates defaults;
  for (uint32_t stage = 0; stage < 8; ++stage)
    for (SamplerState state : {SamplerState::kAddressU, SamplerState::kAddressV,
                               SamplerState::kBorderColor, SamplerState::kMagFilter,
                               SamplerState::kMinFilter, SamplerState::kMipFilter})
      EXPECT_EQ(device_->GetSamplerState(stage, state), defaults.Get(state))
          << "stage " << stage << " state " << uint32_t(state);
  EXPECT_EQ(defaults.minFilter, kFilterPoint);
  EXPECT_EQ(defaults.magFilter, kFilterPoint);
  EXPECT_EQ(defaults.mipFilter, kFilterNone);
  EXPECT_EQ(defaults.addressU, kAddressWrap);

  const struct {
    uint32_t stage;
    SamplerState state;
    uint32_t value;
  } refused[] = {
      {8, SamplerState::kMagFilter, kFilterLinear},  // no such stage
      {0, SamplerState::kMinFilter, kFilterNone},    // a mip filter only
      {0, SamplerState::kMagFilter, 3},              // anisotropic: not offered
      {0, SamplerState::kMipFilter, 3},
      {0, SamplerState::kAddressU, 0},
      {0, SamplerState::kAddressV, 5},  // mirror once: not offered
      {0, SamplerState(3), kAddressWrap},  // the third direction of volume textures
  };
  for (const auto& c : refused) {
    EXPECT_EQ(device_->SetSamplerState(c.stage, c.state, c.value), kFail)
        << "stage " << c.stage << " state " << uint32_t(c.state) << " value " << c.value;
    EXPECT_EQ(device_->GetSamplerState(0, SamplerState::kMagFilter), kFilterPoint);
  }
}

TEST_F(GLSamplerTest, MagnificationIsBlockyUntilLinearIsAsked) {
  auto texture = Row({kRed, kBlue});
  Draw(texture.get(), kWidth, kHeight);
  std::set<Color> colors(pixels_.begin(), pixels_.end());
  EXPECT_EQ(colors, (std::set<Color>{kRed, kBlue})) << "point sampling blends nothing";
  EXPECT_EQ(Pixel(31, 10), kRed);
  EXPECT_EQ(Pixel(32, 10), kBlue);

  Set(0, SamplerState::kMagFilter, kFilterLinear);
  Draw(texture.get(), kWidth, kHeight);
  const Color middle = Pixel(32, 10);
  EXPECT_GT(ChannelOf(middle, 16), 64) << std::hex << middle;
  EXPECT_GT(ChannelOf(middle, 0), 64) << std::hex << middle;
  EXPECT_EQ(device_->GetSamplerState(0, SamplerState::kMagFilter), kFilterLinear);
}

TEST_F(GLSamplerTest, AddressModesDecideWhatLiesBeyondTheTexture) {
  auto texture = Row({kRed, kGreen});
  // u from 0 to 2 over 64 pixels: pixels 8, 24, 40 and 56 sample u 0.27,
  // 0.77, 1.27 and 1.77.
  const struct {
    uint32_t mode;
    Color expected[4];
  } rows[] = {
      {kAddressWrap, {kRed, kGreen, kRed, kGreen}},
      {kAddressMirror, {kRed, kGreen, kGreen, kRed}},
      {kAddressClamp, {kRed, kGreen, kGreen, kGreen}},
      {kAddressBorder, {kRed, kGreen, kBlue, kBlue}},
  };
  Set(0, SamplerState::kBorderColor, kBlue);
  for (const auto& row : rows) {
    Set(0, SamplerState::kAddressU, row.mode);
    Draw(texture.get(), kWidth, kHeight, 2.0f);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Pixel(8 + 16 * i, 20), row.expected[i])
          << "mode " << row.mode << " pixel " << 8 + 16 * i << ": " << std::hex << Pixel(8 + 16 * i, 20);
  }
}

// An untextured draw samples the device's white texel: white with any
// filter, and the border colour where the addressing reaches beyond it (a
// linear filter blends the border into the one texel everywhere but at
// its centre).
TEST_F(GLSamplerTest, WithoutATextureEveryFilterSamplesWhiteAndBordersStay) {
  constexpr Color kBlend = 0;  // neither white nor the border
  // u from 0 to 2 over 64 pixels: pixels 8 and 56 sample u 0.27 and 1.77.
  const struct {
    uint32_t filter, address;
    Color expected[2];
  } rows[] = {
      {kFilterPoint, kAddressWrap, {kWhite, kWhite}},
      {kFilterLinear, kAddressWrap, {kWhite, kWhite}},
      {kFilterLinear, kAddressClamp, {kWhite, kWhite}},
      {kFilterPoint, kAddressBorder, {kWhite, kGreen}},
      {kFilterLinear, kAddressBorder, {kBlend, kGreen}},
  };
  Set(0, SamplerState::kBorderColor, kGreen);
  for (const auto& row : rows) {
    Set(0, SamplerState::kMagFilter, row.filter);
    Set(0, SamplerState::kMinFilter, row.filter);
    Set(0, SamplerState::kMipFilter, row.filter);
    Set(0, SamplerState::kAddressU, row.address);
    Draw(nullptr, kWidth, kHeight, 2.0f);
    for (int i = 0; i < 2; ++i) {
      const Color pixel = Pixel(8 + 48 * i, 20);
      const auto where = [&] {
        return testing::Message() << "filter " << row.filter << " mode " << row.address
                                  << " pixel " << 8 + 48 * i << ": " << std::hex << pixel;
      };
      if (row.expected[i] == kBlend) {
        EXPECT_NE(pixel, kWhite) << where();
        EXPECT_NE(pixel, kGreen) << where();
      } else {
        EXPECT_EQ(pixel, row.expected[i]) << where();
      }
    }
  }
  // The border keeps its red and blue apart, as with a texture.
  for (const Color border : {kRed, kBlue}) {
    Set(0, SamplerState::kBorderColor, border);
    Set(0, SamplerState::kMagFilter, kFilterPoint);
    Set(0, SamplerState::kMinFilter, kFilterPoint);
    Set(0, SamplerState::kMipFilter, kFilterPoint);
    Set(0, SamplerState::kAddressU, kAddressBorder);
    Draw(nullptr, kWidth, kHeight, 2.0f);
    EXPECT_EQ(Pixel(56, 20), border) << std::hex << border;
  }
}

TEST_F(GLSamplerTest, WithoutAMipFilterMinificationSamplesTheTopLevel) {
  auto texture = Levels(8, {kRed, kGreen, kBlue, kWhite});
  // 8 texels on 2 pixels: level 2 is the one of that size.
  const struct {
    uint32_t mip;
    Color expected;
  } rows[] = {{kFilterNone, kRed}, {kFilterPoint, kBlue}};
  for (const auto& row : rows) {
    Set(0, SamplerState::kMipFilter, row.mip);
    Draw(texture.get(), 2, 2);
    EXPECT_EQ(Pixel(0, 0), row.expected) << "mip filter " << row.mip << ": " << std::hex
                                         << Pixel(0, 0);
  }
}

// Fonts keep their own atlas sampling (texel for pixel), so text looks the
// same whatever the program left on stage 0.
TEST_F(GLSamplerTest, TextLooksTheSameWhateverStageZeroSamplesWith) {
  auto font = device_->CreateFont(FontDesc{"Arial", -14, 0, 400, 1, false});
  ASSERT_TRUE(font);
  const auto drawText = [&] {
    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    font->DrawText("Mosa", PixelRect{0, 0, int32_t(kWidth), int32_t(kHeight)},
                   kTextCenter | kTextVCenter, kWhite);
    return Read();
  };
  const std::vector<uint32_t> underDefaults = drawText();
  EXPECT_GT(std::count_if(underDefaults.begin(), underDefaults.end(),
                          [](uint32_t p) { return p != kBlack; }),
            20);
  Set(0, SamplerState::kMagFilter, kFilterLinear);
  Set(0, SamplerState::kMinFilter, kFilterLinear);
  Set(0, SamplerState::kMipFilter, kFilterLinear);
  Set(0, SamplerState::kAddressU, kAddressBorder);
  Set(0, SamplerState::kAddressV, kAddressMirror);
  Set(0, SamplerState::kBorderColor, kRed);
  EXPECT_EQ(drawText(), underDefaults);
  // And the draws after the text sample as stage 0 says again.
  auto texture = Row({kRed, kBlue});
  Draw(texture.get(), kWidth, kHeight);
  EXPECT_NE(Pixel(32, 10), kBlue) << "magnified linearly, so blended";
  EXPECT_NE(Pixel(32, 10), kRed);
}

}  // namespace
}  // namespace Orka::Platform::Testing
