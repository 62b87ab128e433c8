// The engine's drawing operations on the recording device: where screen
// rectangles and lines land, which texture frame they use, texture binding
// with and without an effect, the effect parameters, clipping and text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/matrix.h"
#include "engine_fixture.h"

namespace {

namespace Platform = Orka::Platform;
using Orka::Zef::CRect;
using Platform::CallKind;
using Platform::Matrix;
using Platform::ScreenVertex;
using Platform::Vector4;

// A texture whose image covers only part of it, as a video's does.
class FramedTexture : public Orka::Zef::CTexture {
 public:
  // The v coordinate runs from vOrigin at the top of the picture to vOrigin + vExtent at the
  // bottom. With an origin of 0.9375 and an extent of -0.9375 it goes from 0.9375 down to 0, as
  // for an image stored bottom row first.
  FramedTexture(float uExtent, float vExtent, float vOrigin) {
    SetFrame(uExtent, vExtent, vOrigin);
  }
};

class DrawingTest : public engine_test::RecordingEngineTest {
 protected:
  // The vertices of the only draw since the log was cleared.
  std::vector<ScreenVertex> OnlyDrawVertices() {
    // Tests must clear the log just before the draw they look at, or earlier draws are counted
    // too. With no draw the result is empty, so callers check the size before they index.
    const auto draws = device.Draws();
    EXPECT_EQ(draws.size(), 1u);
    return draws.empty() ? std::vector<ScreenVertex>{} : draws[0].ScreenVertices();
  }
};

// Depth 0.5 and rhw 1 are the same for every screen vertex, so they are fixed here and not passed
// in.
void ExpectVertex(const ScreenVertex& v, float x, float y, float u, float tv,
                  Platform::Color color, const char* which) {
  EXPECT_FLOAT_EQ(v.x, x) << which;
  EXPECT_FLOAT_EQ(v.y, y) << which;
  EXPECT_FLOAT_EQ(v.z, 0.5f) << which;
  EXPECT_FLOAT_EQ(v.rhw, 1.0f) << which;
  EXPECT_FLOAT_EQ(v.u, u) << which;
  EXPECT_FLOAT_EQ(v.v, tv) << which;
  EXPECT_EQ(v.diffuse, color) << which;
}

TEST_F(DrawingTest, ScreenRectCoversTheViewportShiftedByHalfAPixel) {
  device.ClearLog();
  // CRect lists left, right, top, bottom, as fractions of the viewport; this one covers all of it.
  engine.DrawScreenRect(CRect{0, 1, 0, 1}, 0x80FF0000);

  const auto draws = device.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].kind, CallKind::kDrawPrimitiveUP);
  EXPECT_EQ(draws[0].primitive, Platform::PrimitiveType::kTriangleFan);
  // A fan over four corners makes two triangles.
  EXPECT_EQ(draws[0].primitiveCount, 2u);
  // Four floats of position, a four-byte colour and two floats of texture coordinates: 16 + 4 + 8
  // bytes.
  EXPECT_EQ(draws[0].stride, 28u);
  EXPECT_EQ(draws[0].draw.fvf, Platform::kFvfScreenVertex);
  const auto v = draws[0].ScreenVertices();
  ASSERT_EQ(v.size(), 4u);
  // Left-top, right-top, right-bottom, left-bottom.
  ExpectVertex(v[0], -0.5f, -0.5f, 0, 0, 0x80FF0000, "left top");
  // The viewport is 1024 x 768, so the right edge is 1 * 1024 - 0.5. The half pixel lines texel
  // centres up with pixel centres, as Direct3D 9 needs.
  ExpectVertex(v[1], 1023.5f, -0.5f, 1, 0, 0x80FF0000, "right top");
  ExpectVertex(v[2], 1023.5f, 767.5f, 1, 1, 0x80FF0000, "right bottom");
  ExpectVertex(v[3], -0.5f, 767.5f, 0, 1, 0x80FF0000, "left bottom");
}

TEST_F(DrawingTest, ScreenRectIsPlacedInTheCurrentViewport) {
  // A 1600 x 900 buffer: the picture is 1200 x 900 at x 200.
  device.SetBackBufferSize(1600, 900);
  // The viewport is worked out again at the reset; changing the buffer size alone is not enough.
  Reset();
  EXPECT_EQ(engine.GetViewportRect(), (CRect{200, 1400, 0, 900}));
  device.ClearLog();
  // Left is 200 + 0.25 * 1200 - 0.5 = 499.5 and top is 0.5 * 900 - 0.5 = 449.5. The texture
  // coordinates still span the whole frame, whatever part of the screen is covered.
  engine.DrawScreenRect(CRect{0.25f, 0.5f, 0.5f, 1.0f}, 0xFFFFFFFF);
  const auto v = OnlyDrawVertices();
  ASSERT_EQ(v.size(), 4u);
  ExpectVertex(v[0], 499.5f, 449.5f, 0, 0, 0xFFFFFFFF, "left top");
  ExpectVertex(v[2], 799.5f, 899.5f, 1, 1, 0xFFFFFFFF, "right bottom");
}

TEST_F(DrawingTest, ScreenRectAndLinesUseTheCurrentTexturesFrame) {
  FramedTexture video(0.625f, -0.9375f, 0.9375f);
  engine.SetTexture(&video);
  device.ClearLog();
  engine.DrawScreenRect(CRect{0, 1, 0, 1}, 0xFFFFFFFF);
  auto v = OnlyDrawVertices();
  ASSERT_EQ(v.size(), 4u);
  // The top corners take the frame's origin and the bottom corners origin plus extent, which is 0
  // here.
  ExpectVertex(v[0], -0.5f, -0.5f, 0, 0.9375f, 0xFFFFFFFF, "left top");
  ExpectVertex(v[1], 1023.5f, -0.5f, 0.625f, 0.9375f, 0xFFFFFFFF, "right top");
  ExpectVertex(v[2], 1023.5f, 767.5f, 0.625f, 0, 0xFFFFFFFF, "right bottom");
  ExpectVertex(v[3], -0.5f, 767.5f, 0, 0, 0xFFFFFFFF, "left bottom");

  // A line runs from the rect's left-top to its right-bottom corner, both
  // ends at the top of the frame.
  device.ClearLog();
  // Starts at x 0.25 * 1024 - 0.5 = 255.5 and y 0.5 * 768 - 0.5 = 383.5. Only u changes along the
  // line.
  engine.DrawLine(CRect{0.25f, 0.75f, 0.5f, 1.0f}, 0xFF00FF00);
  const auto draws = device.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].primitive, Platform::PrimitiveType::kLineList);
  EXPECT_EQ(draws[0].primitiveCount, 1u);
  EXPECT_EQ(draws[0].draw.fvf, Platform::kFvfScreenVertex);
  v = draws[0].ScreenVertices();
  ASSERT_EQ(v.size(), 2u);
  ExpectVertex(v[0], 255.5f, 383.5f, 0, 0.9375f, 0xFF00FF00, "start");
  ExpectVertex(v[1], 767.5f, 767.5f, 0.625f, 0.9375f, 0xFF00FF00, "end");

  // Many lines in one draw: the vertices DrawLine gives each, in order;
  // none draws nothing.
  const CRect lines[] = {{0.25f, 0.75f, 0.5f, 1.0f}, {0.0f, 0.5f, 0.25f, 0.25f},
                         {0.5f, 0.5f, 0.0f, 1.0f}};
  // The reference for DrawLines is built from single DrawLine calls, so the two cannot drift apart
  // unnoticed.
  std::vector<Platform::ScreenVertex> oneByOne;
  for (const CRect& line : lines) {
    // Cleared in each round because OnlyDrawVertices expects exactly one draw in the log.
    device.ClearLog();
    engine.DrawLine(line, 0xFF00FF00);
    for (const auto& vertex : OnlyDrawVertices()) oneByOne.push_back(vertex);
  }
  device.ClearLog();
  engine.DrawLines(lines, 0xFF00FF00);
  ASSERT_EQ(device.Draws().size(), 1u);
  EXPECT_EQ(device.Draws()[0].primitive, Platform::PrimitiveType::kLineList);
  EXPECT_EQ(device.Draws()[0].primitiveCount, 3u);
  v = device.Draws()[0].ScreenVertices();
  // Guards the loop below, which indexes both lists together.
  ASSERT_EQ(v.size(), oneByOne.size());
  for (size_t i = 0; i < v.size(); ++i)
    ExpectVertex(v[i], oneByOne[i].x, oneByOne[i].y, oneByOne[i].u, oneByOne[i].v, 0xFF00FF00,
                 ("line vertex " + std::to_string(i)).c_str());
  device.ClearLog();
  engine.DrawLines({}, 0xFF00FF00);
  EXPECT_TRUE(device.Draws().empty());

  // The texture going away leaves the default frame, not a dangling one.
  engine.SetTexture(nullptr);
  EXPECT_EQ(engine.GetCurrentTexture(), engine.GetPlaceholderTexture());
}

TEST_F(DrawingTest, DestroyedCurrentTextureIsForgotten) {
  {
    FramedTexture video(0.5f, -0.5f, 0.5f);
    // The texture is still current when the block ends, so its destructor has to make the engine
    // forget it.
    engine.SetTexture(&video);
  }
  // Null, and not the placeholder that SetTexture(nullptr) leaves: the two ways of losing a
  // texture end in different states.
  EXPECT_EQ(engine.GetCurrentTexture(), nullptr);
  device.ClearLog();
  engine.DrawLine(CRect{0, 1, 0, 1}, 0xFFFFFFFF);
  const auto v = OnlyDrawVertices();
  ASSERT_EQ(v.size(), 2u);
  // With no current texture the default frame is used: u from 0 to 1 and v 0 at the top, where
  // both ends of a line lie.
  EXPECT_EQ(v[1].u, 1.0f);
  EXPECT_EQ(v[1].v, 0.0f);
}

TEST_F(DrawingTest, TextureBindsToTheEffectWhenOneIsCurrent) {
  Orka::Zef::CTexture procedural;
  procedural.SetDeviceTexture(
      device.CreateTexture(4, 4, 1, Platform::Format::kX8R8G8B8, Platform::Pool::kManaged));

  // Fixed pipeline: stage 0.
  engine.SetTexture(&procedural);
  EXPECT_EQ(device.GetTexture(0), procedural.GetDeviceTexture());

  auto effect = MakeEffect();
  ASSERT_NE(effect, nullptr);
  // The cast is unchecked and relies on the recording device making effects of this type.
  auto* recording = static_cast<Platform::RecordingEffect*>(effect.get());
  engine.SetCurrentEffect(effect.get(), "Specular");
  // Takes the texture away first, so that setting it again is a real change, made with the effect
  // current.
  engine.SetTexture(nullptr);
  device.ClearLog();
  engine.SetTexture(&procedural);
  EXPECT_EQ(recording->GetTexture("txScene"), procedural.GetDeviceTexture());
  // Stage 0 already holds this texture from the step before, so the count of calls is what shows
  // that the stage was not written again.
  EXPECT_EQ(device.CountOf(CallKind::kSetTexture), 0u);

  // None: a null texture goes to txScene, stage 0 is left as it was.
  engine.SetTexture(nullptr);
  // Tells a null that was written to the parameter from a parameter that was never set.
  EXPECT_TRUE(recording->HasTexture("txScene"));
  EXPECT_EQ(recording->GetTexture("txScene"), nullptr);
  EXPECT_EQ(device.GetTexture(0), procedural.GetDeviceTexture());
  EXPECT_EQ(device.CountOf(CallKind::kSetTexture), 0u);
  // The engine keeps a plain pointer, so it must let go before the local effect is destroyed.
  engine.SetCurrentEffect(nullptr, "");
}

TEST_F(DrawingTest, BeginEffectWithoutAnEffectUsesTheFixedPipeline) {
  const Matrix world = Orka::Math::MatrixTranslation(1, 2, 3);
  const Matrix view = Orka::Math::MatrixLookAtLH(0, 0, -5, 0, 0, 0, 0, 1, 0);
  const Matrix projection = Orka::Math::MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 1, 100);
  engine.SetWorld(world);
  // The second argument is the eye and the third the view direction, target minus eye: (0, 0, 0) -
  // (0, 0, -5).
  engine.SetView(view, {0, 0, -5}, {0, 0, 5});
  engine.SetProjection(projection);

  // One pass is reported even without an effect, so a caller's loop over the passes still draws
  // once.
  EXPECT_EQ(engine.BeginEffect(), 1u);
  EXPECT_EQ(device.GetRenderState(Platform::RenderState::kLighting), 0u);
  EXPECT_EQ(device.GetTransform(Platform::TransformKind::kWorld), world);
  EXPECT_EQ(device.GetTransform(Platform::TransformKind::kView), view);
  EXPECT_EQ(device.GetTransform(Platform::TransformKind::kProjection), projection);
  // Passes are nothing without an effect.
  device.ClearLog();
  // Callers can thus use the same begin, pass and end sequence on both paths; here it must not
  // reach the device at all.
  engine.BeginPass(0);
  engine.EndPass();
  engine.End();
  EXPECT_TRUE(device.Calls().empty());
}

TEST_F(DrawingTest, BeginEffectBindsTheSevenParameters) {
  // Three passes, so the count returned below cannot be mistaken for the 1 of the fixed pipeline.
  device.SetEffectPassCount(3);
  auto effect = MakeEffect();
  ASSERT_NE(effect, nullptr);
  auto* recording = static_cast<Platform::RecordingEffect*>(effect.get());

  // A rotation together with a translation makes the inverse transpose differ from the world
  // itself; for a rotation alone they would be equal.
  const Matrix world = Orka::Math::MatrixMultiply(Orka::Math::MatrixRotationY(0.5f),
                                                  Orka::Math::MatrixTranslation(1, -2, 3));
  const Matrix view = Orka::Math::MatrixLookAtLH(2, 3, -6, 0, 1, 0, 0, 1, 0);
  const Matrix projection = Orka::Math::MatrixPerspectiveFovLH(0.8f, 4.0f / 3.0f, 0.5f, 50);
  engine.SetWorld(world);
  engine.SetView(view, {2, 3, -6}, {-2, -2, 6});
  engine.SetProjection(projection);
  engine.SetCurrentEffect(effect.get(), "Specular");

  EXPECT_EQ(engine.BeginEffect(), 3u);
  EXPECT_EQ(recording->CurrentTechnique(), "Specular");
  EXPECT_TRUE(recording->IsBegun());

  ASSERT_NE(recording->GetMatrix("matWorldViewProj"), nullptr);
  // Vectors are rows in this convention, so world is applied first and projection last; another
  // order gives a different matrix.
  EXPECT_EQ(*recording->GetMatrix("matWorldViewProj"),
            Orka::Math::MatrixMultiply(Orka::Math::MatrixMultiply(world, view), projection));
  ASSERT_NE(recording->GetMatrix("matWorld"), nullptr);
  EXPECT_EQ(*recording->GetMatrix("matWorld"), world);
  Matrix inverse;
  // A rotation and a translation can always be inverted, so a failure here would point at the
  // maths and not at the engine.
  ASSERT_TRUE(Orka::Math::MatrixInverse(world, &inverse));
  ASSERT_NE(recording->GetMatrix("matInvTransposeWorld"), nullptr);
  EXPECT_EQ(*recording->GetMatrix("matInvTransposeWorld"), Orka::Math::MatrixTranspose(inverse));

  // The light direction is the view direction negated: (-2, -2, 6) becomes (2, 2, -6), so the
  // light shines from the viewer. The eye is the position given to SetView, and both have w = 0.
  const std::vector<std::pair<std::string, Vector4>> vectors = {
      {"vecLightDir", {2, 2, -6, 0}},
      {"vecEye", {2, 3, -6, 0}},
      {"vecDiffuseColor", {1, 0, 0, 1}},
      {"vecSpecularColor", {1, 1, 1, 1}},
  };
  for (const auto& [name, value] : vectors) {
    ASSERT_NE(recording->GetVector(name), nullptr) << name;
    EXPECT_EQ(*recording->GetVector(name), value) << name;
  }
  // The fixed pipeline is left alone.
  EXPECT_EQ(device.CountOf(CallKind::kSetTransform), 0u);
  // Closes what BeginEffect opened; the recording effect stays begun until then.
  engine.End();
  EXPECT_FALSE(recording->IsBegun());
  engine.SetCurrentEffect(nullptr, "");
}

TEST_F(DrawingTest, ClipRectScissorsAFractionOfThePictureViewport) {
  device.SetBackBufferSize(1600, 900);
  Reset();  // picture 1200 x 900 at x 200
  // The current viewport does not matter: clipping follows the picture.
  device.SetViewport(Platform::Viewport{0, 0, 1600, 900});
  // CRect lists left, right, top, bottom while PixelRect lists left, top, right, bottom, so the
  // middle two values change places. Each offset is truncated, not rounded: 899.91 becomes 899.
  engine.SetClipRect(CRect{0.333f, 0.5f, 0.25f, 0.9999f});
  // 200 + trunc(399.6), 0 + trunc(225), 200 + trunc(600), trunc(899.91).
  EXPECT_EQ(device.GetScissorRect(), (Platform::PixelRect{599, 225, 800, 899}));
  EXPECT_EQ(device.GetRenderState(Platform::RenderState::kScissorTestEnable), 1u);

  // Rectangles far outside the picture stay defined.
  engine.SetClipRect(CRect{-1e20f, 1e20f, 0, 1});
  // 1e20 times the width does not fit in an integer, and converting it unchecked is undefined in
  // C++. The exact limits are left open; each edge need only lie beyond its side of the buffer.
  const Platform::PixelRect huge = device.GetScissorRect();
  EXPECT_LT(huge.left, 0);
  EXPECT_GT(huge.right, 1600);
}

// A rectangle turned inside out (a list shorter than its margins, a panel
// narrower than its insets) clips everything away rather than leaving the
// previous clip in force, which the device would do for an inverted one.
TEST_F(DrawingTest, AnInsideOutClipRectClipsEverything) {
  struct Case {
    const char* name;
    CRect rect;
    Platform::PixelRect scissor;  // picture 1024 x 768 at the origin
  } cases[] = {
      {"right before left", CRect{0.5f, 0.25f, 0.25f, 0.75f}, {512, 192, 512, 576}},
      {"bottom above top", CRect{0.25f, 0.75f, 0.5f, 0.25f}, {256, 384, 768, 384}},
      {"both", CRect{0.75f, 0.25f, 0.75f, 0.25f}, {768, 576, 768, 576}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.SetClipRect(CRect{0, 1, 0, 1});
    device.ClearLog();
    engine.SetClipRect(c.rect);
    const auto calls = device.CallsOf(CallKind::kSetScissorRect);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].result, Platform::kOk);
    EXPECT_EQ(device.GetScissorRect(), c.scissor);
  }
}

TEST_F(DrawingTest, TextIsCentredUnclippedInItsTruncatedRect) {
  device.ClearLog();
  // Unlike screen rectangles, text gets no half-pixel shift: its rectangle is in whole pixels.
  engine.DrawText(CRect{0.1f, 0.3f, 0.5f, 0.55f}, "Play", 0xFF000000);
  const auto texts = device.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Play");
  EXPECT_EQ(texts[0].color, 0xFF000000u);
  // 102.4, 307.2, 384, 422.4 truncated.
  EXPECT_EQ(texts[0].rect, (Platform::PixelRect{102, 384, 307, 422}));
  // Without clipping, a string larger than its rectangle is still drawn in full around the centre.
  EXPECT_EQ(texts[0].textFlags,
            Platform::kTextCenter | Platform::kTextVCenter | Platform::kTextNoClip);
}

// Two rectangles of one colour draw as one only where no pixel centre
// (k + 0.5 on screen) lies between them, with a margin for the device's
// own rounding of edges; in a viewport of 1200 pixels at x 200 here.
TEST_F(DrawingTest, RectanglesLeaveNoColumnBetweenThemOnlyWhereNoPixelCentreIs) {
  device.SetBackBufferSize(1600, 900);
  Reset();
  struct Case {
    float right, nextLeft;  // on screen, pixels
    bool joined;
  };
  const Case cases[] = {
      {500.0f, 500.0f, true},     // touching
      {500.6f, 501.4f, true},     // a gap between two centres
      {500.2f, 500.8f, false},    // 500.5 in the gap
      {500.0f, 502.0f, false},    // two whole columns
      {510.0f, 505.0f, true},     // overlapping
      {500.55f, 501.45f, true},   // clear of both centres by more than the margin
      {500.49f, 500.9f, false},   // 500.5 just inside the gap
      {500.51f, 501.51f, false},  // 501.5 just inside
      {500.6f, 501.48f, false},   // a gap ending too near 501.5 to be sure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.right << " to " << c.nextLeft);
    EXPECT_EQ(Orka::Zef::CZef::LeavesNoColumnBetween(engine.GetViewportRect(),
                                                     (c.right - 200.0f) / 1200.0f,
                                                     (c.nextLeft - 200.0f) / 1200.0f),
              c.joined);
  }
}

// The recording font gives 5 pixels a character at the default height of
// -10: a fraction of the viewport's width.
TEST_F(DrawingTest, MeasureTextIsAFractionOfTheViewportsWidth) {
  EXPECT_FLOAT_EQ(engine.MeasureText("abcd"), 20.0f / 1024.0f);
  EXPECT_FLOAT_EQ(engine.MeasureText(""), 0.0f);
  Lose();
  EXPECT_FLOAT_EQ(engine.MeasureText("abcd"), 0.0f) << "no font between a loss and a reset";
}

TEST_F(DrawingTest, FontIsMadeAtEveryResetAndReleasedAtEveryLoss) {
  // The one font so far comes from the reset in the fixture's setup.
  const auto fonts = device.CallsOf(CallKind::kCreateFont);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].font.face, "Arial");
  // A negative height asks for a character height and not a cell height, as in Windows font calls.
  EXPECT_EQ(fonts[0].font.height, -10);  // 96 dpi, picture width 1024
  EXPECT_EQ(fonts[0].font.width, 0u);
  EXPECT_EQ(fonts[0].font.weight, 400u);
  EXPECT_EQ(fonts[0].font.mipLevels, 1u);
  EXPECT_FALSE(fonts[0].font.italic);

  Lose();
  EXPECT_EQ(engine.GetFont(), nullptr);
  EXPECT_EQ(device.LiveFonts(), 0);
  // Changed while the device is lost, so the next reset must read the resolution afresh instead of
  // reusing the old height.
  services.screenInfo.dpiY = 120;
  device.SetBackBufferSize(1600, 900);
  Reset();
  EXPECT_EQ(device.LiveFonts(), 1);
  // 120 dpi, picture width 1200: -15.625 truncated.
  EXPECT_EQ(device.CallsOf(CallKind::kCreateFont).back().font.height, -15);

  // Without a font, text draws nothing.
  Lose();
  // Set up before the reset, because that is where the font is created.
  device.InjectFailure(CallKind::kCreateFont);
  Reset();
  device.ClearLog();
  engine.DrawText(CRect{0, 1, 0, 1}, "lost", 0xFFFFFFFF);
  // The failed font must not stop the reset, and drawing text afterwards must be harmless.
  EXPECT_TRUE(device.Texts().empty());
}

TEST(FontHeight, FollowsDotsPerInchAndPictureWidth) {
  struct Case {
    int32_t dpi;
    uint32_t width;
    int32_t height;
  };
  // The heights fit dpi * width / 9216 with the fraction cut off: 96 * 1024 gives 10.67, so -10,
  // and 120 * 1024 gives 13.33, so -13. A width of 0 gives height 0.
  const Case cases[] = {{96, 1024, -10}, {96, 800, -8}, {120, 1024, -13}, {96, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Orka::Zef::CZef::ComputeFontHeight(c.dpi, c.width), c.height)
        << c.dpi << " dpi, " << c.width;
}

}  // namespace
