// Fonts on the GL device: "Arial" through fontconfig, LOGFONT heights,
// centred and clipped text in the given colour, and the caller's render
// states left as they were.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gl/gl_font.h"
#include "tests/platform/gl/gl_fixture.h"

namespace Orka::Platform::Testing {
namespace {

constexpr Color kBlack = 0xFF000000;

class GLFontTest : public GLDeviceTest {
 protected:
  std::unique_ptr<Font> Arial(int32_t height) {
    return device_->CreateFont(FontDesc{"Arial", height, 0, 400, 1, false});
  }

  // Bounding box of the pixels that are not black.
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
  };
  Box Ink() const {
    Box box;
    for (int y = 0; y < int(kHeight); ++y)
      for (int x = 0; x < int(kWidth); ++x)
        if (Pixel(x, y) != kBlack) {
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x + 1);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y + 1);
          ++box.count;
        }
    return box;
  }
};

TEST_F(GLFontTest, ArialResolvesToAMetricCompatibleFace) {
  auto font = Arial(-10);
  ASSERT_TRUE(font);
  auto* glFont = dynamic_cast<GLFont*>(font.get());
  ASSERT_TRUE(glFont);
  EXPECT_NE(glFont->FilePath().find("LiberationSans"), std::string::npos) << glFont->FilePath();
  // Windows gives Arial at -10 a cell of 11 pixels.
  EXPECT_EQ(glFont->LineHeight(), 11);
}

TEST_F(GLFontTest, PositiveHeightIsTheCellHeight) {
  auto font = Arial(20);
  ASSERT_TRUE(font);
  EXPECT_EQ(dynamic_cast<GLFont*>(font.get())->LineHeight(), 20);
}

TEST_F(GLFontTest, CentredTextIsDrawnInTheMiddleInItsColour) {
  auto font = Arial(-16);
  ASSERT_TRUE(font);
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  const PixelRect rect{0, 0, int32_t(kWidth), int32_t(kHeight)};
  const int32_t height = font->DrawText("Hello", rect, kTextCenter | kTextVCenter, 0xFF00FF00);
  EXPECT_EQ(height, dynamic_cast<GLFont*>(font.get())->LineHeight());
  Read();
  const Box ink = Ink();
  ASSERT_GT(ink.count, 40);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 32.0, 2.0);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 24.0, 3.0);
  EXPECT_GT(ink.right - ink.left, 25);  // five letters at 16 pixels per em
  int solid = 0;
  for (uint32_t p : pixels_) {
    if (p == kBlack) continue;
    EXPECT_EQ(p & 0x00FF00FFu, 0u) << std::hex << p;  // green only, blended by coverage
    solid += p == 0xFF00FF00;
  }
  EXPECT_GT(solid, 10);
}

TEST_F(GLFontTest, TextIsClippedToItsRectangleUnlessNoClip) {
  auto font = Arial(-16);
  ASSERT_TRUE(font);
  const PixelRect rect{10, 10, 30, 20};
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  font->DrawText("Wide text here", rect, kTextCenter | kTextVCenter, 0xFFFFFFFF);
  Read();
  Box ink = Ink();
  ASSERT_GT(ink.count, 0);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 30);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 20);

  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  font->DrawText("Wide text here", rect, kTextCenter | kTextVCenter | kTextNoClip, 0xFFFFFFFF);
  Read();
  ink = Ink();
  EXPECT_LT(ink.left, 10);
  EXPECT_GT(ink.right, 30);
}

// A text whose new glyphs outgrow the glyph atlas in the middle of the
// draw: the glyphs placed before the atlas grew still show as themselves.
TEST_F(GLFontTest, GlyphsStayRightWhenTheAtlasGrowsDuringADraw) {
  const PixelRect rect{2, 0, 2000, int32_t(kHeight)};
  auto reference = Arial(-40);
  ASSERT_TRUE(reference);
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  reference->DrawText("W", rect, kTextNoClip, 0xFFFFFFFF);
  const std::vector<uint32_t> alone = Read();
  ASSERT_GT(Ink().count, 50);

  // "W", spaces that push the rest off the back buffer, then more distinct
  // glyphs than the first atlas holds at this size.
  std::string text = "W      ";
  for (uint32_t code = 0x21; code < 0x7F; ++code) text += char(code);
  for (uint32_t code = 0xC0; code < 0x180; ++code) {
    text += char(0xC0 | (code >> 6));
    text += char(0x80 | (code & 0x3F));
  }
  auto font = Arial(-40);
  ASSERT_TRUE(font);
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  font->DrawText(text, rect, kTextNoClip, 0xFFFFFFFF);
  Read();
  EXPECT_EQ(pixels_, alone);
}

TEST_F(GLFontTest, TextLeavesTheCallersRenderStatesAlone) {
  auto font = Arial(-12);
  ASSERT_TRUE(font);
  device_->SetRenderState(RenderState::kAlphaBlendEnable, 0);
  device_->SetRenderState(RenderState::kSrcBlend, kBlendOne);
  device_->SetRenderState(RenderState::kDestBlend, kBlendZero);
  device_->SetRenderState(RenderState::kCullMode, kCullCW);
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  font->DrawText("abc", PixelRect{0, 0, 64, 20}, kTextCenter, 0xFFFFFFFF);
  EXPECT_EQ(device_->GetRenderState(RenderState::kAlphaBlendEnable), 0u);
  EXPECT_EQ(device_->GetRenderState(RenderState::kSrcBlend), uint32_t(kBlendOne));
  EXPECT_EQ(device_->GetRenderState(RenderState::kCullMode), uint32_t(kCullCW));
  // The next draw is not blended: a translucent colour replaces what is
  // there. (Wound counter-clockwise, as clockwise faces are culled now.)
  auto quad = Quad(0, 30, 8, 38, 0x20FF0000);
  std::reverse(quad.begin(), quad.end());
  DrawQuad(quad);
  Read();
  EXPECT_EQ(Pixel(4, 34), 0xFFFF0000);
}

TEST_F(GLFontTest, LinesStackAndOddBytesDoNotStopTheText) {
  auto font = Arial(-10);
  ASSERT_TRUE(font);
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  const int32_t lineHeight = dynamic_cast<GLFont*>(font.get())->LineHeight();
  EXPECT_EQ(font->DrawText("one\ntwo", PixelRect{0, 0, 64, 48}, 0, 0xFFFFFFFF), 2 * lineHeight);
  EXPECT_EQ(font->DrawText("", PixelRect{0, 0, 64, 48}, 0, 0xFFFFFFFF), 0);
  EXPECT_EQ(font->DrawText("caf\xC3\xA9 \xFF\xC3 end", PixelRect{0, 30, 64, 48}, 0, 0xFFFFFFFF),
            lineHeight);
  Read();
  const Box ink = Ink();
  EXPECT_GT(ink.bottom, 30 + lineHeight / 2);  // the third text reached the screen
  EXPECT_GT(ink.count, 30);
}

// Heights from a broken document: either no font or one that draws
// without failing, never a crash or a glyph bitmap of gigabytes.
TEST_F(GLFontTest, ExtremeHeightsYieldNoFontOrAWorkingOne) {
  for (int32_t height : {-100000, 100000, -2147483647 - 1, 2147483647, -1, 1}) {
    auto font = Arial(height);
    if (!font) continue;
    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    font->DrawText("Wg", PixelRect{0, 0, 64, 48}, kTextCenter | kTextVCenter, 0xFFFFFFFF);
  }
}

// The measure is the ink's extent of a left-aligned line (give or take the
// side bearings), the widest line of several, and grows with the text.
TEST_F(GLFontTest, MeasureTextIsTheWidthTheTextDraws) {
  auto font = Arial(-16);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->MeasureText(""), 0);
  const int32_t short_ = font->MeasureText("Mosa");
  const int32_t long_ = font->MeasureText("Mosa::CEffectDrawGroup");
  EXPECT_GT(short_, 20);
  EXPECT_GT(long_, 3 * short_);
  EXPECT_EQ(font->MeasureText("Mosa\nMosa::CEffectDrawGroup\nab"), long_);
  EXPECT_EQ(font->MeasureText("Mosa\r\n"), short_) << "a carriage return before a break is no ink";

  // The back buffer is 64 pixels wide: a short text's ink.
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  font->DrawText("Mosa", PixelRect{2, 0, 60, 40}, kTextVCenter, 0xFFFFFFFF);
  Read();
  const Box ink = Ink();
  ASSERT_GT(ink.count, 0);
  EXPECT_NEAR(ink.right - ink.left, short_, 4);
}


}  // namespace
}  // namespace Orka::Platform::Testing
