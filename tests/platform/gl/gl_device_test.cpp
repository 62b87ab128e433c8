// The GL device on a headless context: clears, screen quads on exact
// pixels, blending, depth, scissor, culling and transformed geometry, all
// read back from the render target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/services/recording_services.h"
#include "tests/platform/gl/gl_fixture.h"

namespace Orka::Platform::Testing {
namespace {

// Draws small shapes on a GL device and compares the pixels read back with values worked out from
// Direct3D's rules. The usual path is to clear colour and depth, set states, draw, then call Read,
// whose picture Pixel and CountColor examine. Quads are placed directly in pixels, so their
// coverage can be counted exactly. GLSceneTest adds a perspective camera and a triangle for the
// transform, depth range and vertex buffer tests, and the blending and culling tests run once per
// row of a table. Calls the device must refuse are checked by their kFail result, often together
// with the state they must leave unchanged.
constexpr Color kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                kBlack = 0xFF000000;

TEST_F(GLDeviceTest, BackBufferIsX8R8G8B8OfTheGivenSize) {
  EXPECT_EQ(device_->GetBackBufferDesc(), (SurfaceDesc{Format::kX8R8G8B8, kWidth, kHeight}));
  EXPECT_EQ(device_->GetViewport(), (Viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f}));
  std::string error;
  // A width of zero gives no device, and the reason comes back in error.
  EXPECT_FALSE(GLDevice::Create(0, 10, GLDevice::Target::kOwnFramebuffer, &error));
  EXPECT_FALSE(error.empty());
}

// An error someone else left on the context (a window library probing it)
// neither fails a new device nor is reported as the device's.
TEST_F(GLDeviceTest, ErrorsLeftOnTheContextAreNotTheNewDevicesOwn) {
  // Installed before the second device is created, so that a message Create sends to the debug
  // output is caught here and can be checked below.
  ScopedRecordingServices services;
  // GL keeps an error until glGetError fetches it, so this one is still pending when Create runs.
  // If Create checked for errors without draining old ones first, it would take this for its own
  // failure.
  glEnable(0xFFFF);  // GL_INVALID_ENUM
  std::string error;
  auto second = GLDevice::Create(16, 16, GLDevice::Target::kOwnFramebuffer, &error);
  ASSERT_TRUE(second);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(services.debugOutput.debug.empty());
}

TEST_F(GLDeviceTest, ClearCoversTheViewportOnly) {
  // The whole target is red first, so a second clear that spills over its viewport shows.
  ASSERT_EQ(device_->Clear(kClearTarget | kClearZBuffer, kRed, 1.0f, 0), kOk);
  // A viewport is given as x, y, width and height, while CountColor takes edges: 8 + 16 = 24 and 4
  // + 10 = 14 are the right and bottom edges of the box counted below.
  ASSERT_EQ(device_->SetViewport(Viewport{8, 4, 16, 10, 0.0f, 1.0f}), kOk);
  ASSERT_EQ(device_->Clear(kClearTarget, 0x00123456, 1.0f, 0), kOk);
  Read();
  int inside = 0, outside = 0;
  // Alpha of the X8R8G8B8 back buffer reads as opaque.
  CountColor(0xFF123456, 8, 4, 24, 14, &inside, &outside);
  EXPECT_EQ(inside, 16 * 10);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(Pixel(0, 0), kRed);  // top-left origin: row 0 is the top row
  EXPECT_EQ(Pixel(63, 47), kRed);
}

TEST_F(GLDeviceTest, ClearKeepsToTheScissorRectangleWhenTheTestIsOn) {
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  // The rectangle is given by its edges, right and bottom exclusive: 12 - 2 = 10 columns and 9 - 3
  // = 6 rows, so 60 pixels turn green.
  device_->SetScissorRect(PixelRect{2, 3, 12, 9});
  device_->SetRenderState(RenderState::kScissorTestEnable, 1);
  device_->Clear(kClearTarget | kClearZBuffer, kGreen, 1.0f, 0);
  device_->SetRenderState(RenderState::kScissorTestEnable, 0);
  Read();
  int inside = 0, outside = 0;
  CountColor(kGreen, 2, 3, 12, 9, &inside, &outside);
  EXPECT_EQ(inside, 10 * 6);
  EXPECT_EQ(outside, 0);
}

// Until a rectangle is set, the scissor rectangle is the whole back buffer,
// and a resize makes it the new whole back buffer.
TEST_F(GLDeviceTest, ScissorRectangleStartsAsTheWholeBackBuffer) {
  // The test is switched on without any SetScissorRect before it, so the clear is cut to the
  // initial rectangle. An empty initial rectangle would leave no green at all.
  device_->SetRenderState(RenderState::kScissorTestEnable, 1);
  device_->Clear(kClearTarget | kClearZBuffer, kGreen, 1.0f, 0);
  Read();
  int inside = 0, outside = 0;
  CountColor(kGreen, 0, 0, kWidth, kHeight, &inside, &outside);
  EXPECT_EQ(inside, int(kWidth * kHeight));

  // The scissor test is still on. If Resize kept this rectangle, the red clear would reach just 2
  // * 2 = 4 pixels.
  device_->SetScissorRect(PixelRect{0, 0, 2, 2});
  // The size is the same as before: the rectangle must be reset even when the dimensions do not
  // change.
  ASSERT_EQ(device_->Resize(kWidth, kHeight), kOk);
  device_->Clear(kClearTarget | kClearZBuffer, kRed, 1.0f, 0);
  Read();
  // The counters still hold the green result, so the check below relies on CountColor starting
  // them afresh.
  CountColor(kRed, 0, 0, kWidth, kHeight, &inside, &outside);
  EXPECT_EQ(inside, int(kWidth * kHeight));
}

TEST_F(GLDeviceTest, ViewportsOutsideTheBackBufferAreRefused) {
  const Viewport before = device_->GetViewport();
  // The right edge would be at 60 + 10 = 70, beyond the back buffer. The viewport is refused, not
  // cut to fit, and the previous one stays in force.
  EXPECT_EQ(device_->SetViewport(Viewport{60, 0, 10, 10, 0.0f, 1.0f}), kFail);
  EXPECT_EQ(device_->GetViewport(), before);
}

TEST_F(GLDeviceTest, SceneBracketsDoNotNest) {
  // No scene is open yet. Further down, the refused second BeginScene must leave the first scene
  // open, or the last EndScene would fail too.
  EXPECT_EQ(device_->EndScene(), kFail);
  EXPECT_EQ(device_->BeginScene(), kOk);
  EXPECT_EQ(device_->BeginScene(), kFail);
  EXPECT_EQ(device_->EndScene(), kOk);
}

TEST_F(GLDeviceTest, ScreenQuadWithHalfPixelShiftLandsOnExactPixels) {
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  // Direct3D 9 has pixel centres at whole coordinates, GL at halves. The quad must fill columns 10
  // to 19 and rows 5 to 14. An error of half a pixel could lose a row or column on one side and
  // gain one on the other, so the pixels outside are counted as well.
  ASSERT_EQ(DrawQuad(Quad(10, 5, 20, 15, 0xFF336699)), kOk);
  Read();
  int inside = 0, outside = 0;
  CountColor(0xFF336699, 10, 5, 20, 15, &inside, &outside);
  EXPECT_EQ(inside, 100);
  EXPECT_EQ(outside, 0);
}

TEST_F(GLDeviceTest, ScreenQuadIsPlacedInRenderTargetPixelsWhateverTheViewport) {
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  // The viewport spans x 16 to 48 and y 8 to 40, the quad x 8 to 24 and y 10 to 20. They share 8
  // columns and 10 rows. A quad placed relative to the viewport would appear shifted by (16, 8)
  // instead.
  device_->SetViewport(Viewport{16, 8, 32, 32, 0.0f, 1.0f});
  // Half inside the viewport: only that half shows, at the same pixels.
  DrawQuad(Quad(8, 10, 24, 20, kGreen));
  Read();
  int inside = 0, outside = 0;
  CountColor(kGreen, 16, 10, 24, 20, &inside, &outside);
  EXPECT_EQ(inside, 8 * 10);
  EXPECT_EQ(outside, 0);
}

TEST_F(GLDeviceTest, TexturedQuadModulatesTextureByDiffuse) {
  auto texture = device_->CreateTexture(4, 4, 1, Format::kA8R8G8B8, Pool::kManaged);
  ASSERT_TRUE(texture);
  LockedRect locked;
  ASSERT_EQ(texture->LockRect(0, &locked), kOk);
  const Color texels[4] = {kRed, kGreen, kBlue, 0xFFFFFFFF};
  // Each quarter of the texture gets one colour: texel (3, 1) takes index 0 * 2 + 1, green, and
  // (1, 2) takes 1 * 2 + 0, blue. The pitch is in bytes and may exceed the row's own 16, so a
  // row's start is found from the pitch and not from the width.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      static_cast<uint32_t*>(locked.bits)[y * locked.pitch / 4 + x] = texels[(y / 2) * 2 + x / 2];
  ASSERT_EQ(texture->UnlockRect(0), kOk);

  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  device_->SetTexture(0, texture.get());
  DrawQuad(Quad(0, 0, 4, 4, 0xFFFFFFFF));
  // Modulating multiplies the channels as fractions: 255 * 128 / 255 = 128, so red becomes
  // 0xFF800000 and white 0xFF808080. These two are compared with Near to allow for rounding.
  DrawQuad(Quad(10, 0, 14, 4, 0xFF808080));  // half intensity
  Read();
  // One texel per pixel: each quarter keeps its texel's colour exactly.
  EXPECT_EQ(Pixel(0, 0), kRed);
  EXPECT_EQ(Pixel(3, 1), kGreen);
  EXPECT_EQ(Pixel(1, 2), kBlue);
  EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFF);
  EXPECT_TRUE(Near(Pixel(10, 0), 0xFF800000)) << std::hex << Pixel(10, 0);
  EXPECT_TRUE(Near(Pixel(13, 3), 0xFF808080)) << std::hex << Pixel(13, 3);
}

// One row of the blending table: the two factors, the colours they combine and the result.
// Expected colours have alpha 0xFF because the back buffer reads as opaque.
struct BlendCase {
  const char* name;
  // The constant colour matters just to the rows whose factors refer to it; the others pass white.
  uint32_t src, dest, blendFactor;
  Color destination, source;
  Color expected;
};

// Joins the device fixture with a table row, so each row runs as a test of its own on the states
// SetUp leaves.
class GLBlendTest : public GLDeviceTest, public ::testing::WithParamInterface<BlendCase> {};

// The result is source * source factor + destination * destination factor, per channel. For
// BothSrcAlpha with a source alpha of 0x80, red is 255 * 128 / 255 = 0x80 and blue 255 * 127 / 255
// = 0x7F. Had the given factor of one been used for the destination, blue would have stayed 0xFF.
TEST_P(GLBlendTest, BlendsAsDirect3DDoes) {
  const BlendCase& c = GetParam();
  device_->Clear(kClearTarget | kClearZBuffer, c.destination, 1.0f, 0);
  device_->SetRenderState(RenderState::kAlphaBlendEnable, 1);
  device_->SetRenderState(RenderState::kSrcBlend, c.src);
  device_->SetRenderState(RenderState::kDestBlend, c.dest);
  device_->SetRenderState(RenderState::kBlendFactor, c.blendFactor);
  DrawQuad(Quad(0, 0, 8, 8, c.source));
  Read();
  // Two steps per channel are allowed for rounding in the factors and the product.
  EXPECT_TRUE(Near(Pixel(4, 4), c.expected, 2))
      << c.name << ": got " << std::hex << Pixel(4, 4) << " expected " << c.expected;
  // This pixel lies outside the 8 by 8 quad and must keep the clear colour. Some rows clear with
  // alpha 0, which reads back as 0xFF, hence the OR.
  EXPECT_EQ(Pixel(20, 20), c.destination | 0xFF000000u) << c.name;
}

// Destination is the cleared colour, source the quad's diffuse colour.
INSTANTIATE_TEST_SUITE_P(
    Factors, GLBlendTest,
    ::testing::Values(
        // 0x7F / 255 of both: 0.498 * (200 + 100)
        BlendCase{"BlendFactor", kBlendBlendFactor, kBlendBlendFactor, 0x7F7F7F7F, 0xFF646464,
                  0xFFC8C8C8, 0xFF969696},
        BlendCase{"InvBlendFactor", kBlendInvBlendFactor, kBlendZero, 0x40404040, 0xFF000000,
                  0xFFFFFFFF, 0xFFBFBFBF},
        // s * s + d * (1 - s), per channel
        BlendCase{"SrcColor", kBlendSrcColor, kBlendInvSrcColor, 0xFFFFFFFF, 0xFF0000FF,
                  0xFF80FF00, 0xFF40FFFF},
        // both factors from BOTHSRCALPHA; the destination factor is overridden
        BlendCase{"BothSrcAlpha", kBlendBothSrcAlpha, kBlendOne, 0xFFFFFFFF, 0xFF0000FF,
                  0x80FF0000, 0xFF80007F},
        // (1 - s) * s + (1 - d) * d
        BlendCase{"InvSrcColorInvDestColor", kBlendInvSrcColor, kBlendInvDestColor, 0xFFFFFFFF,
                  0xFF000000, 0xFF808080, 0xFF404040},
        BlendCase{"OneOne", kBlendOne, kBlendOne, 0xFFFFFFFF, 0xFF101010, 0xFF202020,
                  0xFF303030},
        // (1 - sa) * s + (1 - d) * d: 0.749 * 255 + 0.749 * 64
        BlendCase{"InvSrcAlphaInvDestColor", kBlendInvSrcAlpha, kBlendInvDestColor, 0xFFFFFFFF,
                  0xFF404040, 0x40FFFFFF, 0xFFEFEFEF},
        // The back buffer has no alpha of its own: a clear's alpha of 0 reads as 1.
        BlendCase{"DestAlphaOfTheOpaqueBackBuffer", kBlendDestAlpha, kBlendInvDestAlpha,
                  0xFFFFFFFF, 0x00FF0000, 0xFF00FF00, 0xFF00FF00},
        // min(sa, 1 - da) with da = 1 keeps none of the source
        BlendCase{"SrcAlphaSatOverTheOpaqueBackBuffer", kBlendSrcAlphaSat, kBlendOne, 0xFFFFFFFF,
                  0x00204060, 0xFFFFFFFF, 0xFF204060}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GLDeviceTest, BlendingOffReplacesTheDestination) {
  device_->Clear(kClearTarget | kClearZBuffer, kBlue, 1.0f, 0);
  // With blending on, these factors would add the quad to the blue and give 0xFFFF00FF. The quad's
  // alpha of 0x20 must not dim it either: plain red is expected.
  device_->SetRenderState(RenderState::kSrcBlend, kBlendOne);
  device_->SetRenderState(RenderState::kDestBlend, kBlendOne);
  device_->SetRenderState(RenderState::kAlphaBlendEnable, 0);
  DrawQuad(Quad(0, 0, 8, 8, 0x20FF0000));
  Read();
  EXPECT_EQ(Pixel(3, 3), kRed);
}

TEST_F(GLDeviceTest, DepthTestKeepsTheNearerQuadUnlessDisabled) {
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  DrawQuad(Quad(0, 0, 10, 10, kRed, 0.2f));
  DrawQuad(Quad(0, 0, 10, 10, kGreen, 0.8f));  // behind: hidden
  // The second pair sits beside the first, so both outcomes can be read from one picture.
  device_->SetRenderState(RenderState::kZEnable, 0);
  DrawQuad(Quad(20, 0, 30, 10, kRed, 0.2f));
  DrawQuad(Quad(20, 0, 30, 10, kGreen, 0.8f));  // no test: drawn over
  Read();
  EXPECT_EQ(Pixel(5, 5), kRed);
  EXPECT_EQ(Pixel(25, 5), kGreen);
}

TEST_F(GLDeviceTest, DepthWritesOffLeaveTheDepthBufferAlone) {
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  device_->SetRenderState(RenderState::kZWriteEnable, 0);
  DrawQuad(Quad(0, 0, 10, 10, kRed, 0.2f));
  // Writes come back on, but the depth buffer still holds the cleared 1.0. Had the red quad stored
  // its 0.2, the green one at 0.8 would fail the test and red would remain.
  device_->SetRenderState(RenderState::kZWriteEnable, 1);
  DrawQuad(Quad(0, 0, 10, 10, kGreen, 0.8f));  // passes: nothing was written at 0.2
  Read();
  EXPECT_EQ(Pixel(5, 5), kGreen);
}

TEST_F(GLDeviceTest, ScissorTestClipsDraws) {
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  device_->SetScissorRect(PixelRect{5, 6, 15, 20});
  device_->SetRenderState(RenderState::kScissorTestEnable, 1);
  // The quad covers the whole picture, so blue that escapes the rectangle is counted outside. The
  // rectangle keeps 15 - 5 = 10 columns and 20 - 6 = 14 rows.
  DrawQuad(Quad(0, 0, float(kWidth), float(kHeight), kBlue));
  Read();
  int inside = 0, outside = 0;
  CountColor(kBlue, 5, 6, 15, 20, &inside, &outside);
  EXPECT_EQ(inside, 10 * 14);
  EXPECT_EQ(outside, 0);
}

TEST_F(GLDeviceTest, RenderStatesReadBackAsSetAndUnknownOnesFail) {
  // The first three checks read a fresh device: depth test on, counter-clockwise culling and
  // lighting on. Tests that set none of these rely on such defaults.
  EXPECT_EQ(device_->GetRenderState(RenderState::kZEnable), 1u);
  EXPECT_EQ(device_->GetRenderState(RenderState::kCullMode), uint32_t(kCullCCW));
  EXPECT_EQ(device_->GetRenderState(RenderState::kLighting), 1u);
  device_->SetRenderState(RenderState::kLighting, 0);
  EXPECT_EQ(device_->GetRenderState(RenderState::kLighting), 0u);
  EXPECT_EQ(device_->SetRenderState(static_cast<RenderState>(9999), 1), kFail);
}

// A perspective camera at the origin looking along +z (left-handed, as the
// content's matrices are built).
Matrix PerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  // fovY is the full vertical angle in radians and aspect is width over height. An angle of 1.0
  // gives a yScale of 1 / tan(0.5) = 1.83; with an aspect of 4 / 3, xScale is 1.37.
  const float yScale = 1.0f / std::tan(fovY / 2), xScale = yScale / aspect;
  Matrix m{};
  m.m[0][0] = xScale;
  m.m[1][1] = yScale;
  // Together with the bottom row this maps zn to depth 0 and zf to depth 1 after the divide. With
  // 1 and 100, z = 100 gives (101.01 - 1.01) / 100 = 1. The two distances must differ.
  m.m[2][2] = zf / (zf - zn);
  // Puts the camera-space z into w, so the divide makes distant things smaller.
  m.m[2][3] = 1.0f;
  m.m[3][2] = -zn * zf / (zf - zn);
  return m;
}

// Sets up the camera and vertex format shared by the tests of transformed geometry. World and view
// are left as the device starts them, so DrawTriangle's coordinates count as camera space unless a
// test sets those transforms.
class GLSceneTest : public GLDeviceTest {
 protected:
  void SetUp() override {
    GLDeviceTest::SetUp();
    // A skip or fatal failure in the base returns from the base's SetUp alone. Without this check
    // the calls below would still run, possibly with no device.
    if (IsSkipped() || HasFatalFailure()) return;
    device_->SetTransform(TransformKind::kProjection,
                          PerspectiveFovLH(1.0f, float(kWidth) / kHeight, 1.0f, 100.0f));
    device_->SetFvf(kFvfSceneVertex);
  }
  // Apex up, base down, at depth z; clockwise on screen unless reversed.
  Result DrawTriangle(float z, bool reversed) {
    // Bottom left, top, bottom right: clockwise as seen by the camera, with the normals pointing
    // back at it.
    SceneVertex v[3] = {{-1, -1, z, 0, 0, -1, 0, 1}, {0, 1, z, 0, 0, -1, 0.5f, 0},
                        {1, -1, z, 0, 0, -1, 1, 1}};
    // Swapping the two base corners reverses the winding and keeps the outline, so culling alone
    // decides whether the triangle shows.
    if (reversed) std::swap(v[0], v[2]);
    return device_->DrawPrimitiveUP(PrimitiveType::kTriangleList, 1, v, sizeof(SceneVertex));
  }
};

TEST_F(GLSceneTest, TriangleUnderPerspectiveIsWhiteWithoutTexture) {
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  ASSERT_EQ(DrawTriangle(5.0f, false), kOk);
  Read();
  EXPECT_EQ(Pixel(32, 26), 0xFFFFFFFF);  // centre, a little below
  EXPECT_EQ(Pixel(2, 2), kBlack);
  EXPECT_EQ(Pixel(61, 45), kBlack);
  // Two units wide and high at distance 5: the projection's scales give
  // its size in pixels.
  int white = 0;
  // A comparison adds 1 for a fully white pixel and 0 for any other.
  for (uint32_t p : pixels_) white += p == 0xFFFFFFFF;
  const float yScale = 1.0f / std::tan(0.5f), xScale = yScale / (float(kWidth) / kHeight);
  // Clip space is 2 units across, hence the halves of the picture's size. For 64 by 48 pixels,
  // both height and width come to about 17.6, so the triangle covers about 154 pixels. The
  // tolerance of a twentieth of the enclosing rectangle, about 15, takes up the partly covered
  // edges.
  const float height = 2.0f * yScale / 5.0f * kHeight / 2, width = 2.0f * xScale / 5.0f * kWidth / 2;
  EXPECT_NEAR(white, width * height / 2, width * height * 0.05f);
}

TEST_F(GLSceneTest, WorldAndViewTransformsComposeAsRowVectors) {
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  Matrix world = Matrix::Identity();
  // Offsets go in the bottom row because vertices are row vectors multiplied from the left. At
  // distance 10 in a picture 64 wide, 3 units are 3 * 1.37 / 10 * 32, about 13 pixels, which
  // brings the middle to about x = 45.
  world.m[3][0] = 3.0f;  // move right in the world...
  Matrix view = Matrix::Identity();
  view.m[3][1] = 1.5f;  // ...and the camera down (the scene moves up)
  device_->SetTransform(TransformKind::kWorld, world);
  device_->SetTransform(TransformKind::kView, view);
  DrawTriangle(10.0f, false);
  Read();
  int sumX = 0, sumY = 0, count = 0;
  // Averages the positions of the pixels that are not black. Rows count downwards, so a smaller y
  // is higher on the screen.
  for (int y = 0; y < int(kHeight); ++y)
    for (int x = 0; x < int(kWidth); ++x)
      if (Pixel(x, y) != kBlack) sumX += x, sumY += y, ++count;
  // Stops the test when nothing was drawn, before the averages divide by zero.
  ASSERT_GT(count, 0);
  EXPECT_GT(sumX / count, 40);  // right of centre
  EXPECT_LT(sumY / count, 24);  // above centre
}

TEST_F(GLSceneTest, DepthUsesDirect3DsZeroToOneRange) {
  // At z = 5 with near 1 and far 100, Direct3D's depth is
  // (100/99) * (1 - 1/5) = 0.808; GL's -1..1 convention would put it at 0.904.
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 0.85f, 0);
  // 0.808 passes against the cleared 0.85, while 0.904 would be hidden.
  DrawTriangle(5.0f, false);
  Read();
  EXPECT_EQ(Pixel(32, 26), 0xFFFFFFFF);
  // Narrows the depth from the other side: at 0.80 the cleared depth is nearer than 0.808 and
  // hides the triangle. The colour must be cleared as well, or the white of the first draw would
  // still be there.
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 0.80f, 0);
  DrawTriangle(5.0f, false);
  Read();
  EXPECT_EQ(Pixel(32, 26), kBlack);
}

// A culling mode, a winding and whether the triangle should survive. The mode names the winding
// that is removed, not the one kept.
struct CullCase {
  const char* name;
  uint32_t cullMode;
  bool reversed;  // counter-clockwise on screen
  bool drawn;
};

// Runs the triangle of GLSceneTest once for each row of the culling table.
class GLCullTest : public GLSceneTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(GLCullTest, CullsTheWindingSeenOnScreen) {
  const CullCase& c = GetParam();
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  device_->SetRenderState(RenderState::kCullMode, c.cullMode);
  DrawTriangle(5.0f, c.reversed);
  Read();
  EXPECT_EQ(Pixel(32, 26) == 0xFFFFFFFF, c.drawn)
      << "cull " << c.cullMode << (c.reversed ? " counter-clockwise" : " clockwise");
}

// Both windings are tried under each of the three modes, so a device that ignored the mode or
// swapped the windings fails some rows. The row's name becomes part of the test's name, so it must
// be unique and hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(Modes, GLCullTest,
                         ::testing::Values(CullCase{"CcwKeepsClockwise", kCullCCW, false, true},
                                           CullCase{"CcwCullsCounter", kCullCCW, true, false},
                                           CullCase{"CwCullsClockwise", kCullCW, false, false},
                                           CullCase{"CwKeepsCounter", kCullCW, true, true},
                                           CullCase{"NoneKeepsClockwise", kCullNone, false, true},
                                           CullCase{"NoneKeepsCounter", kCullNone, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GLSceneTest, VertexBufferDrawsAndRefusesToReadPastItsEnd) {
  // Room for exactly three vertices, so a draw that needs a fourth is already out of range.
  auto buffer = device_->CreateVertexBuffer(3 * sizeof(SceneVertex), kFvfSceneVertex,
                                            Pool::kManaged);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->GetSize(), 3 * sizeof(SceneVertex));
  void* data = nullptr;
  ASSERT_EQ(buffer->Lock(&data), kOk);
  // The refused second lock must leave the first one valid, since its pointer in data is written
  // through below.
  EXPECT_EQ(buffer->Lock(&data), kFail);  // already locked
  const SceneVertex v[3] = {{-1, -1, 5, 0, 0, -1, 0, 1}, {0, 1, 5, 0, 0, -1, 0.5f, 0},
                            {1, -1, 5, 0, 0, -1, 1, 1}};
  std::memcpy(data, v, sizeof v);
  ASSERT_EQ(buffer->Unlock(), kOk);

  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  device_->SetStreamSource(0, buffer.get(), 0, sizeof(SceneVertex));
  // Two triangles need six vertices where there are three. The next call asks for one triangle
  // from vertex 1, which would need vertices 1 to 3, one past the end.
  EXPECT_EQ(device_->DrawPrimitive(PrimitiveType::kTriangleList, 0, 2), kFail);
  EXPECT_EQ(device_->DrawPrimitive(PrimitiveType::kTriangleList, 1, 1), kFail);
  EXPECT_EQ(device_->DrawPrimitive(PrimitiveType::kTriangleList, 0, 1), kOk);
  Read();
  EXPECT_EQ(Pixel(32, 26), 0xFFFFFFFF);

  // A buffer that goes away is no longer the stream source.
  buffer.reset();
  // A device that kept the old pointer would read a destroyed buffer here.
  EXPECT_EQ(device_->DrawPrimitive(PrimitiveType::kTriangleList, 0, 1), kFail);
}

TEST_F(GLDeviceTest, LineListAndUnsupportedFormats) {
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  // The line runs from x = 4 to x = 20 and lights pixels 4 to 19: the end point's own pixel is
  // left out, which makes 16.
  const ScreenVertex line[2] = {{4, 10, 0.5f, 1, kGreen, 0, 0}, {20, 10, 0.5f, 1, kGreen, 0, 0}};
  device_->SetFvf(kFvfScreenVertex);
  ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::kLineList, 1, line, sizeof(ScreenVertex)),
            kOk);
  Read();
  int inside = 0, outside = 0;
  CountColor(kGreen, 4, 10, 20, 11, &inside, &outside);
  EXPECT_EQ(inside, 16);
  EXPECT_EQ(outside, 0);

  // A vertex format the device does not take makes the draw fail, though the same line was drawn
  // just before.
  device_->SetFvf(0x42);
  EXPECT_EQ(device_->DrawPrimitiveUP(PrimitiveType::kLineList, 1, line, sizeof(ScreenVertex)),
            kFail);
  // The good format is set again so that the failures below come from the argument under test: a
  // stride of 8 is shorter than the 28-byte vertex, and then the pointer is null.
  device_->SetFvf(kFvfScreenVertex);
  EXPECT_EQ(device_->DrawPrimitiveUP(PrimitiveType::kLineList, 1, line, 8), kFail);
  EXPECT_EQ(device_->DrawPrimitiveUP(PrimitiveType::kLineList, 1, nullptr, 28), kFail);
  // Counts whose vertex count wraps around to a small number.
  EXPECT_EQ(device_->DrawPrimitiveUP(PrimitiveType::kTriangleList, 0x55555556u, line,
                                     sizeof(ScreenVertex)),
            kFail);
  // A fan of n triangles needs n + 2 vertices, and 0xFFFFFFFF + 2 wraps to 1 in 32 bits; for the
  // list above, 0x55555556 * 3 wraps to 2. Either count would seem harmless for a line of two
  // vertices, so the check must not rely on the wrapped number.
  EXPECT_EQ(device_->DrawPrimitiveUP(PrimitiveType::kTriangleFan, 0xFFFFFFFFu, line,
                                     sizeof(ScreenVertex)),
            kFail);
}

// Vertices with a wider stride than the format, the last one ending right
// before an inaccessible page: the draw must read no byte past it.
TEST_F(GLDeviceTest, DrawFromMemoryReadsNothingBehindTheLastVertex) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  void* memory = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                      -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  // Reading or writing the second page now ends the process with a signal, so a single byte too
  // many cannot go unnoticed.
  ASSERT_EQ(mprotect(static_cast<char*>(memory) + page, page, PROT_NONE), 0);
  // Four bytes more than a vertex, so each vertex but the last is followed by padding inside the
  // readable page. The last one's padding would lie in the forbidden page: the data takes 3 * 32 +
  // 28 = 124 bytes, not 4 * 32 = 128.
  constexpr uint32_t kStride = 32;
  const std::vector<ScreenVertex> quad = Quad(2, 2, 10, 10, kGreen);
  // Four vertices: three whole strides and one vertex of 28 bytes.
  char* first = static_cast<char*>(memory) + page - (3 * kStride + sizeof(ScreenVertex));
  // Copies the 28 bytes of each vertex and not a whole stride, which for the last one would itself
  // touch the forbidden page.
  for (size_t i = 0; i < quad.size(); ++i)
    std::memcpy(first + i * kStride, &quad[i], sizeof(ScreenVertex));

  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  device_->SetFvf(kFvfScreenVertex);
  EXPECT_EQ(device_->DrawPrimitiveUP(PrimitiveType::kTriangleFan, 2, first, kStride), kOk);
  Read();
  int inside = 0, outside = 0;
  CountColor(kGreen, 2, 2, 10, 10, &inside, &outside);
  EXPECT_EQ(inside, 64);
  EXPECT_EQ(outside, 0);
  munmap(memory, 2 * page);
}

TEST_F(GLDeviceTest, ResizeChangesTheBackBufferAndResetsTheViewport) {
  // This viewport would still fit into 32 by 16, so the check below shows that Resize replaces it
  // even when it remains valid.
  device_->SetViewport(Viewport{1, 1, 10, 10, 0.0f, 1.0f});
  ASSERT_EQ(device_->Resize(32, 16), kOk);
  EXPECT_EQ(device_->GetBackBufferDesc(), (SurfaceDesc{Format::kX8R8G8B8, 32, 16}));
  EXPECT_EQ(device_->GetViewport(), (Viewport{0, 0, 32, 16, 0.0f, 1.0f}));
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  DrawQuad(Quad(0, 0, 4, 4, kRed));
  // The new picture is indexed by hand with its width of 32. Index 3 * 32 + 3 = 99 is the last
  // corner inside the 4 by 4 quad, and 4 * 32 + 4 = 132 is the first pixel diagonally beyond it.
  std::vector<uint32_t> pixels;
  ASSERT_EQ(device_->ReadBackBuffer(&pixels), kOk);
  ASSERT_EQ(pixels.size(), 32u * 16u);
  EXPECT_EQ(pixels[0], kRed);
  EXPECT_EQ(pixels[3 * 32 + 3], kRed);
  EXPECT_EQ(pixels[4 * 32 + 4], kBlack);
  EXPECT_EQ(device_->Resize(0, 16), kFail);
}

TEST_F(GLDeviceTest, CursorVisibilityIsKeptForTheFramework) {
  // A new device reports the cursor as shown until ShowCursor says otherwise.
  EXPECT_TRUE(device_->IsCursorShown());
  device_->ShowCursor(false);
  EXPECT_FALSE(device_->IsCursorShown());
}

}  // namespace
}  // namespace Orka::Platform::Testing
